/*
 * Selects a row or column by re-parenting a marker object, so the marker's position follows from
 * its new parent. When the marker, container or child is not found, the marker stays where it was.
 */
#include "table/boards/row_column_highlighter.hpp"

namespace Game {

namespace {

void MoveUnder(const engine::Handle<engine::SceneObject>& marker, const engine::Handle<engine::SceneObject>& container,
               int index) {
    auto* m = marker.Get();
    auto* c = container.Get();
    engine::SceneObject* target = c ? c->GetChild(index) : nullptr;
    if (m && target) m->SetParent(target, false);
}

}  // namespace

void RowColumnHighlighter::changeHighLightedRow(int row) { MoveUnder(rowHighlighter, rowsContainerRef, row); }

void RowColumnHighlighter::changeHighLightedColumn(int column) {
    MoveUnder(columnHighlighter, columnsContainerRef, column);
}

}  // namespace Game
