#pragma once
// Campaigns: promotions the REST API defines entirely. The scene's
// CampaignManager fetches one Campaign record, lays its button and popup
// out from it, loads their pictures into the session's picture cache, runs
// its countdown and performs its action when tapped (open the shop on a tab,
// buy a packet, claim a free offer, open a page of the client, open a web
// page, which may in turn post the index of an action to run).
//
// Kinds: a RoomOffer manager (main menu) fetches as soon as it starts and
// shows a button; a SpecialOffer manager (rooms) fetches when the session
// asks for a special offer after the server removed the player for lack of
// chips (the core's CampaignManager service, FetchSpecialOffer), and shows
// the popup without a button.
//
// Fetches are numbered: only the answer of the newest one is applied, so a
// slow earlier answer never replaces a later campaign. Web pages open in the
// platform's web view; where it cannot run, a dialog says so.

#include <memory>
#include <optional>
#include <string>

#include "core/events/isubject.hpp"
#include "core/services/store_services.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "platform/web_view.hpp"
#include "store/campaign_record.hpp"
#include "store/campaign_timer.hpp"

namespace Store {

// The campaign's menu button: its picture and its countdown label.
class CampaignButton : public engine::Component {
public:
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Label> counterText;
};

// The popup: its picture (`backgroundButton`), purchase and close buttons
// and countdown label.
class CampaignDialog : public engine::Component {
public:
    engine::Handle<engine::Image> backgroundButton;
    engine::Handle<engine::Image> purchaseButtonImage;
    engine::Handle<engine::SceneObject> purchaseButton;
    engine::Handle<engine::SceneObject> closeButton;
    engine::Handle<engine::Label> counterPopupText;
    void Show() { sceneObject().SetActive(true); }
    void Hide() { sceneObject().SetActive(false); }
    bool IsShown() const { return sceneObject().activeSelf(); }
};

class CampaignManager : public engine::Component, public Observer::ISubject {
public:
    static constexpr engine::Vec2 kCloseButtonSize{148, 119};
    static constexpr const char* kObjectName = "CampaignManager";
    static constexpr const char* kButtonName = "CampaignButton";
    static constexpr const char* kDialogName = "CampaignDialog";
    static constexpr const char* kPurchaseButtonName = "CampaignPurchaseButton";
    static constexpr const char* kCloseButtonName = "CampaignCloseButton";
    static constexpr const char* kBackdropName = "BackgroundDialog";

    // The live manager (the first of the running scene), or nullptr.
    static CampaignManager* sharedInstance() { return slot_.Get(); }

    // Settings made with the scene.
    std::string Url;
    engine::Handle<CampaignButton> campaignButton;
    engine::Handle<CampaignDialog> campaignDialog;
    engine::Handle<CampaignTimer> campaignTimer;
    CampaignType campaignType = CampaignType::RoomOffer;

    std::optional<Campaign> activeCampaign;

    // Entry points.
    void FetchSpecialOffer(const std::string& lastBet);
    void OpenCampaignDialog();
    void CloseCampaignDialog();
    void PurchaseCampaign(const std::string& actionValue);
    void VipButton(bool val);
    // Puts the picture at `imageUrl` (a web address) into the session's
    // picture cache; nothing is stored when it cannot be had.
    engine::Routine LoadImage(std::string imageUrl);

    // ISubject: ON_PURCHASE_SUCCESS.
    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& data) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

    // What the page address of the campaign is (its query joined as the
    // address needs).
    std::string PageAddress() const;
    // The web view, once made.
    platform::WebView* webView() const { return webView_.get(); }
    bool BackdropShown() const { return static_cast<bool>(backdrop_.Get()); }
    // Fetches started, and the number of the one whose answer was applied.
    int fetchesStarted() const { return requestCounter_; }
    int appliedRequest() const { return appliedRequest_; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartFetch(std::optional<std::string> lastBet);
    engine::Routine Fetch(std::optional<std::string> lastBet, int request);
    void Layout();
    engine::Routine LoadPictures(int request);
    void LoadImagesFromCache();
    void UpdateCountdownTimers(float hours, float minutes, float seconds);
    void TimerComplete();
    void SetCounterTexts(float hours, float minutes, float seconds);
    void OpenWebView(const std::string& address);
    void OnPageMessage(const std::string& message);
    void ClosePage();
    engine::Routine ClaimOffer(std::string name);
    void CountImpression();
    void ShowBackdrop();
    void RemoveBackdrop();
    void HideButton();

    static inline engine::SingletonSlot<CampaignManager> slot_;
    bool live_ = false;
    std::shared_ptr<platform::WebView> webView_;
    engine::Handle<engine::SceneObject> backdrop_;
    int requestCounter_ = 0;
    int appliedRequest_ = 0;
};

// The core's campaign service: hands a special-offer request to the scene's
// manager; without one, the session's removal text is shown at once.
class CampaignService : public ::CampaignManager {
public:
    void FetchSpecialOffer(const std::string& lastBet) override;
};

// The manager of the running scene with its (hidden) button and popup on
// a canvas of their own; SpecialOffer has no button.
CampaignManager& AddCampaigns(engine::World& world, CampaignType type);

// Says in a dialog that web pages cannot be shown here (in the player's
// language), and why in the log.
void ShowWebViewUnavailableDialog(const platform::WebView& view);

// The rich text of a countdown label: "<size=N><color=C>hh:mm:ss".
std::string CampaignCounterText(int size, const std::string& color, float hours, float minutes, float seconds);

}  // namespace Store
