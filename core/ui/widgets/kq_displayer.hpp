#pragma once
// The plain chip label: writes the user's chip count whenever it is shown,
// as a whole number grouped by the phone's number format ("{0:n0}").

#include <cstdint>
#include <string>

#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/label.hpp"

class KQ_Displayer : public engine::Component {
public:
    // The label; the first one on the object or below when not set.
    engine::Handle<engine::Label> label;

    // The group separator of the phone's number format; "," until the
    // application sets it from the device.
    static void SetNumberGroupSeparator(std::string separator);
    static const std::string& NumberGroupSeparator();
    static std::string Format(int64_t data);

    // When its object is active, shows `data`.
    void UpdateKQ(int64_t data);

protected:
    void OnEnable() override;

private:
    engine::Label* TheLabel();
};
