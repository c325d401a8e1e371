/*
 * Loads the FAQ and the complaint subjects over HTTP and posts complaints, each in a routine that
 * waits without blocking the frame. The FAQ keeps a loaded flag so that a handled answer, good or
 * bad, is not requested again. For complaints, onSendComplaint checks the text and the time gap,
 * sets the sending flag and starts Send, which clears the flag when the reply arrives and starts a
 * new gap only on success. Unreadable replies are caught inside the routines and logged.
 */
#include "lobby/support_pages.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/variables.hpp"
#include "core/net/socket_controller.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "lobby/lobby_text.hpp"

namespace Lobby::Ui {

void HelpDialog::OnDisable() {
    if (auto* w = webView.Get()) w->SetActive(false);
}

// ---------------------------------------------------------------------- FAQ

std::vector<FaqModelResponse> FaqController::Parse(const std::string& body) {
    // Malformed JSON throws here too, so the caller needs a catch for both this and the list
    // check.
    const auto j = nlohmann::json::parse(body);
    if (!j.is_array()) throw std::runtime_error("FAQ answer is not a list");
    std::vector<FaqModelResponse> out;
    for (const auto& e : j) {
        if (!e.is_object()) continue;
        FaqModelResponse f;
        if (auto it = e.find("id"); it != e.end() && it->is_number_integer()) {
            const auto v = it->get<int64_t>();
            // An id outside 32 bits, such as 3000000000, is not truncated: the entry keeps id 0
            // and still enters the list. A missing or wrongly typed title or content likewise
            // stays empty.
            if (v >= INT32_MIN && v <= INT32_MAX) f.id = static_cast<int32_t>(v);
        }
        if (auto it = e.find("title"); it != e.end() && it->is_string()) f.title = it->get<std::string>();
        if (auto it = e.find("content"); it != e.end() && it->is_string()) f.content = it->get<std::string>();
        out.push_back(std::move(f));
    }
    return out;
}

void FaqController::Start() {
    // Until this is set OnEnable starts nothing, so an enable that comes before Start does not
    // cause a second load.
    started_ = true;
    StartRoutine(Load());
}

void FaqController::OnEnable() {
    if (started_ && !loaded) StartRoutine(Load());
}

engine::Routine FaqController::Load() {
    auto op = Utils::Http().Get(DataHolders::Constants::FAQ_COMPLAINT_URL(), Utils::RestOptions());
    // Lives in the coroutine frame, so its destructor runs on every way out, including when the
    // routine is destroyed while waiting.
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (r.IsNetworkError()) {
        spdlog::warn("FAQ: {}", engine::HttpErrorName(r.error));
        loaded = true;  // asked once; the page keeps what it has
        co_return;
    }
    try {
        // Assigned only once Parse has returned, so a throw leaves the earlier entries untouched.
        faqs = Parse(r.body);
    } catch (const std::exception& e) {
        spdlog::warn("FAQ: unreadable answer: {}", e.what());
        loaded = true;  // an unreadable list is not asked for again
        co_return;
    }
    loaded = true;
    auto* container = listContainer.Get();
    // The entries stay in faqs even when there is nowhere to show them. Calling an empty listItem
    // would throw, hence the check.
    if (!container || !listItem) co_return;
    for (const auto& f : faqs) {
        auto& row = listItem(*container);
        if (auto* l = row.GetComponentInChildren<engine::Label>(true)) l->SetText(f.title);
    }
}

// ---------------------------------------------------------------- complaint

std::vector<std::string> ComplaintController::ParseSubjects(const std::string& body) {
    const auto j = nlohmann::json::parse(body);
    if (!j.is_array()) throw std::runtime_error("subjects answer is not a list");
    std::vector<std::string> out;
    for (const auto& e : j)
        if (e.is_object())
            if (auto it = e.find("txt"); it != e.end() && it->is_string()) out.push_back(it->get<std::string>());
    return out;
}

void ComplaintController::Start() {
    selectedId = 0;
    if (auto* d = dropdown.Get()) d->onValueChanged.Add([this](int) { onSubjectSelect(); });
    if (auto* b = btnSend.Get()) b->onClick.Add([this] { onSendComplaint(); });
    StartRoutine(LoadSubjects());
}

void ComplaintController::Update() {
    // Keeps the message in step with the field, for callers of MaySend between presses.
    if (auto* f = inputField.Get()) complaintMessage = f->text();
}

engine::Routine ComplaintController::LoadSubjects() {
    auto op = Utils::Http().Get(DataHolders::Constants::SUBJECTS_COMPLAINT_URL(), Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    // On failure the dropdown keeps the options it has, and the player gets no message.
    if (!r.Succeeded()) co_return;
    try {
        const auto subjects = ParseSubjects(r.body);
        if (auto* d = dropdown.Get()) d->AddOptions(subjects);
    } catch (const std::exception& e) {
        spdlog::warn("complaint subjects: unreadable answer: {}", e.what());
    }
}

void ComplaintController::onSubjectSelect() {
    if (auto* d = dropdown.Get()) selectedId = d->value();
}

bool ComplaintController::MaySend(int64_t nowMs) const {
    if (complaintMessage.empty()) return false;
    // The gap must be exceeded: 15000 ms after the last success is still too early, 15001 ms is
    // enough.
    return lastTime == 0 || nowMs - lastTime > kGapMs;
}

void ComplaintController::onSendComplaint() {
    // Read again here, so the check and the form use the text at the moment of the press and not
    // that of the last Update.
    if (auto* f = inputField.Get()) complaintMessage = f->text();
    // A second press while one complaint is on its way sends nothing more.
    if (sending) return;
    // The monotonic clock keeps the gap independent of changes to the device's date. Empty text
    // and a gap still running give the same message.
    if (!MaySend(world().clock().MonotonicMs())) {
        NotifyMessage::AddToQueue(Localize("notification_messageError"), false);
        return;
    }
    // Set before the routine starts; set afterwards, it could overwrite the reset of a routine
    // that had already finished and block the button.
    sending = true;
    StartRoutine(Send());
}

engine::Routine ComplaintController::Send() {
    const std::string errorText = Localize("notification_messageError2");
    const auto& u = Variables::Get().user;
    auto gateway = Network::SocketController::getInstance().connectedGame();
    // The form takes its own copies before the wait, because Update may change complaintMessage
    // meanwhile. The dropdown index counts from 0 and title_id from 1, so index 2 is sent as "3".
    // Without a user or a game connection the related fields go out empty.
    std::vector<engine::HttpField> form{{"title_id", std::to_string(selectedId + 1)},
                                        {"messages", complaintMessage},
                                        {"client_id", u ? u->id : std::string()},
                                        {"user_name", u ? u->name : std::string()},
                                        {"t", gateway ? gateway->token : std::string()}};
    auto op = Utils::Http().PostForm(DataHolders::Constants::SEND_COMPLAINT_URL(), std::move(form), Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    // Reset before the reply is examined, so each of the exits below leaves the button usable.
    sending = false;
    const auto& r = op->Response();
    if (r.IsNetworkError() || r.body.empty()) {
        NotifyMessage::AddToQueue(errorText, false);
        co_return;
    }
    bool status = false;
    std::string message;
    try {
        const auto j = nlohmann::json::parse(r.body);
        if (!j.is_object()) throw std::runtime_error("not an object");
        // A missing status counts as false, while one that is not a boolean throws and ends in the
        // catch below as unreadable.
        status = j.value("status", false);
        if (auto it = j.find("message"); it != j.end() && it->is_string()) message = it->get<std::string>();
    } catch (const std::exception& e) {
        spdlog::warn("complaint: unreadable answer: {}", e.what());
        NotifyMessage::AddToQueue(errorText, false);
        co_return;
    }
    if (status) {
        // Measured when the reply arrives, so the gap does not include the time the request took.
        lastTime = world().clock().MonotonicMs();
        if (lastTime == 0) lastTime = 1;  // 0 means "never sent"
        NotifyMessage::AddToQueue(message, false);
        if (auto* f = inputField.Get()) f->SetText("");
        complaintMessage.clear();
    } else if (!message.empty()) {
        // A refusal says why (the gap does not start).
        NotifyMessage::AddToQueue(message, false);
    }
}

}  // namespace Lobby::Ui
