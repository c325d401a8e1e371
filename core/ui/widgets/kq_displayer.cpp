/*
 * Writes a chip amount into a label, using one group separator shared by all displayers, either
 * when given an amount or when enabled while a user is known.
 */
#include "core/ui/widgets/kq_displayer.hpp"

#include "core/app/variables.hpp"
#include "core/app/money_text.hpp"

namespace {
std::string& Separator() {
    // Built on first use, so the separator exists even if it is set during static initialisation.
    static std::string separator = ",";
    return separator;
}
}  // namespace

void KQ_Displayer::SetNumberGroupSeparator(std::string separator) { Separator() = std::move(separator); }

const std::string& KQ_Displayer::NumberGroupSeparator() { return Separator(); }

std::string KQ_Displayer::Format(int64_t data) { return MoneyText::FormatGrouped(data, Separator()); }

engine::Label* KQ_Displayer::TheLabel() {
    // The child search is repeated while the handle yields no label.
    if (!label.Get())
        if (auto* l = sceneObject().GetComponentInChildren<engine::Label>(true)) label = l->HandleAs<engine::Label>();
    return label.Get();
}

void KQ_Displayer::UpdateKQ(int64_t data) {
    if (!sceneObject().activeInHierarchy()) return;
    if (engine::Label* l = TheLabel()) l->SetText(Format(data));
}

void KQ_Displayer::OnEnable() {
    const auto& user = Variables::Get().user;
    if (user) UpdateKQ(user->money);
}
