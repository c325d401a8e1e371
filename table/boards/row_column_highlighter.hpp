#pragma once
// The row and column marker of the score table: each marker moves under the
// child of its container with the given index, keeping its local placement.

#include "engine/scene/world.hpp"

namespace Game {

class RowColumnHighlighter : public engine::Component {
public:
    engine::Handle<engine::SceneObject> rowHighlighter, columnHighlighter;
    engine::Handle<engine::SceneObject> rowsContainerRef, columnsContainerRef;

    void changeHighLightedRow(int row);
    void changeHighLightedColumn(int column);
};

}  // namespace Game
