#pragma once
// The templates of the shared widgets, registered by name with the engine's
// resources: "DigitContainer" and "SplitFlapSpacingNew" (the rolling
// counter's digit and gap), "MoneyAnimatedText" (the chip-change banner),
// "Coin" (a flying coin), "TooltipNew" (a tooltip's bubble and arrow),
// "Loading" (the full-screen loading overlay), "TableLoading" (its
// copy on one table card) and "OnOffSwitch" (the sliding
// settings switch). Their pictures are drawn from recipes, registered with
// the sprite library under names starting with "Widget".

namespace Widgets {

// Registers every widget template and picture (again: replaces them). Call
// once at start-up, before the first scene is built.
void RegisterWidgetTemplates();

}  // namespace Widgets
