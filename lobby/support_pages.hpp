#pragma once
// The lobby's support pages: the help page, the FAQ list (GET "/api/faq")
// and the complaint form (subjects from GET "/api/subjects", complaints to
// POST "/api/complaint/add"). REST only, on the main thread's routines.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"

namespace Lobby::Ui {

struct FaqModelResponse {
    int32_t id = 0;
    std::string title;
    std::string content;
};

class HelpDialog : public engine::Component {
public:
    // An in-app web view shown with the page, if any (hidden with it).
    engine::Handle<engine::SceneObject> webView;

protected:
    void OnDisable() override;
};

class FaqController : public engine::Component {
public:
    std::vector<FaqModelResponse> faqs;
    // A row: an object with a Label (on it or below it); cloned per entry.
    std::function<engine::SceneObject&(engine::SceneObject& container)> listItem;
    engine::Handle<engine::SceneObject> listContainer;
    // The answer has been handled (rows made, or the failure logged).
    bool loaded = false;

    // Entries of a "/api/faq" answer; throws on a body that is not an array.
    static std::vector<FaqModelResponse> Parse(const std::string& body);

protected:
    void Start() override;
    // A page hidden before its answer came loads again when shown.
    void OnEnable() override;

private:
    engine::Routine Load();
    bool started_ = false;
};

class ComplaintController : public engine::Component {
public:
    static constexpr int64_t kGapMs = 15000;
    engine::Handle<engine::Dropdown> dropdown;
    engine::Handle<engine::InputField> inputField;
    engine::Handle<engine::Button> btnSend;
    int selectedId = 0;
    std::string complaintMessage;
    // Monotonic time of the last successful send (ms); 0 = never.
    int64_t lastTime = 0;
    bool sending = false;

    void onSubjectSelect();
    void onSendComplaint();
    // Whether a complaint may go now (text present, gap passed).
    bool MaySend(int64_t nowMs) const;
    // The subjects of a "/api/subjects" answer (elements without "txt" skipped).
    static std::vector<std::string> ParseSubjects(const std::string& body);

protected:
    void Start() override;
    void Update() override;
    // Hiding the form ends a send in flight: the button answers again.
    void OnDisable() override { sending = false; }

private:
    engine::Routine LoadSubjects();
    engine::Routine Send();
};

}  // namespace Lobby::Ui
