/*
 * Fetches a campaign, lays out and shows its button and dialog, counts its time down and carries
 * out what a tap asks for. AddCampaigns builds the objects and wires the taps; a fetch then parses
 * the answer, runs Layout, gets the pictures and ends in LoadImagesFromCache, where things become
 * visible. The routines share activeCampaign and requestCounter_, and an answer is applied only
 * while its request is the newest. Taps lead to the dialog, a web page or PurchaseCampaign, as do
 * page messages that name an action. Callbacks reach the manager through handles, since it may be
 * gone by then.
 */
#include "store/campaigns.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/util/random.hpp"
#include "lobby/lobby_scene_controller.hpp"
#include "platform/platform.hpp"
#include "social/chat_drawer.hpp"
#include "social/leaderboards.hpp"
#include "social/profile_screens.hpp"
#include "store/jackpot.hpp"
#include "store/purchase_assistant.hpp"
#include "store/shop.hpp"

namespace Store {
namespace {

using engine::Color;
namespace ui = engine::ui;
namespace Events = Observer::CustomEvents;


// Either part may be left out, and the element then keeps its own: labels are passed without a
// size for this reason. A null object, or one without a RectTransform, is skipped.
void Place(engine::SceneObject* o, const std::optional<CampaignElementSize>& size,
           const std::optional<CampaignElementPosition>& position) {
    auto* rt = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) return;
    if (size) rt->SetSizeDelta({size->width, size->height});
    if (position) rt->SetAnchoredPosition({position->posX, position->posY});
}

// The picture of `url` from the session's cache, or nullptr.
engine::SpritePtr Cached(const std::string& url) {
    auto* state = Game::GameState::Instance();
    if (!state) return nullptr;
    // Looked up with find, because operator[] would add an empty entry for each address that was
    // asked for and missed.
    auto it = state->temporaryImageCache.find(url);
    return it == state->temporaryImageCache.end() ? nullptr : it->second;
}

}  // namespace

void ShowWebViewUnavailableDialog(const platform::WebView& view) {
    spdlog::info("web page not shown: no web view here ({})", view.UnavailableReason());
    Utils::ShowPageCannotBeOpened();
}

// Size 30, "white" and the time 1, 1, 0.8 give "<size=30><color=white>01:01:01". The tags are left
// open and so cover the rest of the label. The colour goes in unchecked, so it must have passed
// SafeTagColor, as the colours of a parsed Campaign have. Hours above 99 simply take more digits.
std::string CampaignCounterText(int size, const std::string& color, float hours, float minutes, float seconds) {
    auto whole = [](float v) { return std::llround(v); };
    return fmt::format("<size={}><color={}>{:02}:{:02}:{:02}", size, color, whole(hours), whole(minutes), whole(seconds));
}

// ------------------------------------------------------------ lifecycle

void CampaignManager::Awake() {
    // Only one manager may hold the slot. One that fails to claim it removes its own object, and
    // live_ stays false so that Start and OnDestroy do nothing for it.
    live_ = slot_.Claim(*this, engine::SingletonMode::Unique);
    if (!live_) world().Destroy(sceneObject());
}

void CampaignManager::OnDestroy() {
    // A manager that never held the slot must not release it or touch the timer on its way out.
    if (!live_) return;
    if (auto* t = campaignTimer.Get()) {
        t->OnTime = nullptr;
        t->OnTimerComplete = nullptr;
    }
    webView_.reset();
    slot_.Release(*this);
}

// A room offer fetches by itself as soon as the scene runs. A special offer waits for
// FetchSpecialOffer, which brings the last bet that its request has to carry.
void CampaignManager::Start() {
    if (!live_) return;
    HideButton();
    AddObservers();
    if (campaignType == CampaignType::RoomOffer) StartFetch(std::nullopt);
}

void CampaignManager::Update() {
    // The view exists only after the first page was opened, and from then on it is polled every
    // frame, hidden or not.
    if (webView_) webView_->Poll();
}

void CampaignManager::AddObservers() {
    Observer::ObserverCenter::Get().AddObserver(Events::ON_PURCHASE_SUCCESS, *this);
}

// Reacts to the purchase of this campaign's own packet only. The event carries the product as
// text, so the number is turned into text for the comparison: packetId 77 matches "77" and not
// "077". An event with another kind of data is ignored.
void CampaignManager::Notify(const std::string& key, const Observer::EventData& data) {
    if (key != Events::ON_PURCHASE_SUCCESS || !activeCampaign) return;
    const auto* id = data.As<std::string>();
    if (!id || *id != std::to_string(activeCampaign->packetId)) return;
    HideButton();
    if (auto* d = campaignDialog.Get()) d->Hide();
}

// ------------------------------------------------------------ fetch

void CampaignManager::FetchSpecialOffer(const std::string& lastBet) { StartFetch(lastBet); }

void CampaignManager::StartFetch(std::optional<std::string> lastBet) {
    // Each fetch takes the next number, and that number alone decides later whether its answer
    // still counts. Earlier requests are not stopped; they find out when they resume.
    StartRoutine(Fetch(std::move(lastBet), ++requestCounter_));
}

// The arguments are taken by value because the routine outlives the call that started it; a
// reference would dangle after the first wait.
engine::Routine CampaignManager::Fetch(std::optional<std::string> lastBet, int request) {
    const std::string url = campaignType == CampaignType::SpecialOffer ? DataHolders::Constants::SPECIAL_OFFER()
                                                                        : DataHolders::Constants::ACTIVE_CAMPAIGN();
    const bool android = platform::Platform::Device().Platform() == platform::RuntimePlatform::Android;
    std::vector<engine::HttpField> form = {{"platform", android ? "android" : "ios"},
                                           {"version", DataHolders::Constants::AppBundleVersion()},
                                           {"token", Utils::SessionToken()}};
    if (lastBet) form.push_back({"lastBetSt", *lastBet});
    auto op = Utils::Http().PostForm(url, std::move(form), Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    // Checked before anything is stored. If fetch 1 answers after fetch 2 has started, 1 differs
    // from 2 and the answer is dropped, so an older campaign cannot overwrite a newer one. A
    // failed or unreadable answer also leaves the campaign on screen as it was.
    if (request != requestCounter_) {
        spdlog::info("campaign: the answer of fetch {} came after fetch {} started; dropped", request, requestCounter_);
        co_return;
    }
    if (!r.Succeeded()) {
        spdlog::warn("campaign: fetch failed (network error {}, status {})", static_cast<int>(r.error), r.status);
        co_return;
    }
    auto campaign = Campaign::Parse(r.body);
    if (!campaign) {
        spdlog::warn("campaign: unreadable answer");
        co_return;
    }
    appliedRequest_ = request;
    activeCampaign = std::move(campaign);
    auto* state = Game::GameState::Instance();
    // An inactive campaign is still stored, so activeCampaign being set does not mean that there
    // is something to show. For a special offer the reason dialog takes the campaign's place; a
    // room offer just ends here.
    if (!activeCampaign->active) {
        if (campaignType == CampaignType::SpecialOffer && state) state->ShowSceneReasonDialog();
        co_return;
    }
    // Layout comes before the pictures, because LoadImagesFromCache makes the elements visible and
    // they should be in place by then.
    Layout();
    // LoadPictures and LoadImagesFromCache read all three addresses without checking them, so this
    // condition is what makes those reads valid. An empty purchase address passes, as it counts as
    // given.
    if (activeCampaign->campaignButtonImageUrl && activeCampaign->backgroundImageUrl &&
        activeCampaign->purchaseButtonImageUrl)
        co_await LoadPictures(request);
    if (campaignType == CampaignType::SpecialOffer && state) state->ClearSceneReason();
}

// ------------------------------------------------------------ layout

void CampaignManager::Layout() {
    // Needs activeCampaign to be set. An element whose position or size was not sent is left where
    // it is, which after an earlier campaign means where that one put it. There is no button in a
    // special offer, so the button is tested throughout.
    const Campaign& c = *activeCampaign;
    auto* button = campaignButton.Get();
    // The label's visibility hangs on the position too: without one, counterTextActive is not
    // applied and the label stays shown or hidden as before.
    if (c.counterTextPosition && button) {
        if (auto* label = button->counterText.Get()) {
            label->sceneObject().SetActive(c.counterTextActive);
            if (c.counterTextActive) Place(&label->sceneObject(), std::nullopt, c.counterTextPosition);
        }
    }
    if (c.campaignButtonPosition && c.campaignButtonSize && button)
        Place(&button->sceneObject(), c.campaignButtonSize, c.campaignButtonPosition);
    auto* dialog = campaignDialog.Get();
    if (!dialog) return;
    if (c.backgroundImageSize && c.backgroundImagePosition)
        if (auto* bg = dialog->backgroundButton.Get())
            Place(&bg->sceneObject(), c.backgroundImageSize, c.backgroundImagePosition);
    // Only the place comes from the answer; the size is fixed, so the close button stays the same
    // size whatever the campaign sends.
    if (c.closeButtonPosition)
        Place(dialog->closeButton.Get(), CampaignElementSize{kCloseButtonSize.x, kCloseButtonSize.y},
              c.closeButtonPosition);
    if (c.purchaseButtonPosition && c.purchaseButtonSize)
        Place(dialog->purchaseButton.Get(), c.purchaseButtonSize, c.purchaseButtonPosition);
    if (c.counterPopupTextPosition) {
        if (auto* label = dialog->counterPopupText.Get()) {
            label->sceneObject().SetActive(c.counterPopupTextActive);
            if (c.counterPopupTextActive) Place(&label->sceneObject(), std::nullopt, c.counterPopupTextPosition);
        }
    }
}

// ------------------------------------------------------------ pictures

engine::Routine CampaignManager::LoadImage(std::string imageUrl) {
    // Only web addresses: a picture address is never a file of this machine.
    if (!platform::WebAddress::IsWeb(imageUrl)) {
        spdlog::warn("campaign: a picture address that is not a web address was skipped");
        co_return;
    }
    engine::HttpOptions options = Utils::RestOptions();
    // Limits how much a single picture may download, on top of the usual request options.
    options.maxBodyBytes = Utils::kMaxPictureBytes;
    auto op = Utils::Http().Get(imageUrl, options);
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    // A failed download reports nothing to the caller. The picture is simply missing from the
    // cache, and LoadImagesFromCache decides what that means.
    if (!r.Succeeded()) co_return;
    std::shared_ptr<engine::Sprite> sprite;
    // Building the picture may throw on unusable bytes. Caught here, one bad picture does not end
    // LoadPictures, which waits on this routine and still has others to load.
    try {
        const std::vector<uint8_t> bytes(r.body.begin(), r.body.end());
        if (auto texture = engine::LoadImage(bytes)) sprite = engine::Sprite::FromTexture(std::move(texture), imageUrl);
    } catch (const std::exception& e) {
        spdlog::warn("campaign: picture could not be made: {}", e.what());
        sprite.reset();
    }
    if (!sprite) co_return;
    sprite->pivot = {0.5f, 0.5f};
    // Stored under the address as it was sent, so a later campaign naming the same address finds
    // the picture without a download.
    if (auto* state = Game::GameState::Instance()) state->temporaryImageCache[imageUrl] = std::move(sprite);
}

engine::Routine CampaignManager::LoadPictures(int request) {
    // Copies, not references: activeCampaign can be replaced while the downloads are waited for,
    // and the strings would go with it.
    const std::string button = *activeCampaign->campaignButtonImageUrl;
    const std::string popup = *activeCampaign->backgroundImageUrl;
    const std::string purchase = *activeCampaign->purchaseButtonImageUrl;
    // All or nothing: if just one picture is missing, all of them are downloaded again, since
    // LoadImage does not look into the cache first. An empty purchase address needs no picture and
    // counts as present.
    const bool cached = Cached(button) && Cached(popup) && (purchase.empty() || Cached(purchase));
    if (!cached) {
        co_await LoadImage(button);
        co_await LoadImage(popup);
        if (!purchase.empty()) co_await LoadImage(purchase);
    }
    // A newer fetch replaced the campaign meanwhile: its own load shows it.
    if (request != requestCounter_) co_return;
    LoadImagesFromCache();
}

// Shows the campaign once its pictures are in the cache. It relies on activeCampaign having all
// three addresses, which Fetch has checked before LoadPictures leads here.
void CampaignManager::LoadImagesFromCache() {
    const Campaign& c = *activeCampaign;
    const std::string& buttonUrl = *c.campaignButtonImageUrl;
    const std::string& popupUrl = *c.backgroundImageUrl;
    const std::string& purchaseUrl = *c.purchaseButtonImageUrl;
    const auto buttonPicture = Cached(buttonUrl), popupPicture = Cached(popupUrl), purchasePicture = Cached(purchaseUrl);
    // The checks run before anything is changed, so a campaign with a missing picture is never
    // shown in part. The popup's picture is needed in any case, the button's whenever a button
    // exists, and the purchase picture when it has an address. Without a button, a missing button
    // picture is passed over only if the other two are there.
    if (!buttonPicture && !(popupPicture && purchasePicture)) return;
    auto* button = campaignButton.Get();
    if (button && !buttonPicture) return;
    if (!popupPicture) return;
    if (!purchaseUrl.empty() && !purchasePicture) return;

    if (button)
        if (auto* img = button->image.Get()) img->SetSprite(buttonPicture);
    auto* dialog = campaignDialog.Get();
    if (dialog) {
        if (auto* img = dialog->backgroundButton.Get()) img->SetSprite(popupPicture);
        if (auto* p = dialog->purchaseButton.Get()) {
            // With no purchase address the button is hidden, and it is switched back on here for
            // the next campaign that has one.
            p->SetActive(!purchaseUrl.empty());
            if (auto* img = dialog->purchaseButtonImage.Get(); img && purchasePicture) img->SetSprite(purchasePicture);
        }
    }
    if (c.expireTime <= 0) {
        // A campaign without an end: an earlier campaign's count stops, and
        // what it last showed goes with it.
        if (auto* t = campaignTimer.Get()) {
            t->OnTime = nullptr;
            t->OnTimerComplete = nullptr;
            t->stop = true;
        }
        if (button)
            if (auto* l = button->counterText.Get()) l->SetText("");
        if (dialog)
            if (auto* l = dialog->counterPopupText.Get()) l->SetText("");
    } else {
        if (auto* t = campaignTimer.Get()) {
            // The timer stores these functions, so they hold a handle and look the manager up at
            // each call; a plain `this` would dangle if the manager went first.
            const auto self = HandleAs<CampaignManager>();
            t->OnTime = [self](float h, float m, float s) {
                if (auto* me = self.Get()) me->UpdateCountdownTimers(h, m, s);
            };
            t->OnTimerComplete = [self] {
                if (auto* me = self.Get()) me->TimerComplete();
            };
            // Started after both callbacks are set, so the first report already reaches the
            // labels. The value is in milliseconds and above zero here.
            t->StartTimer(c.expireTime);
        }
    }
    // A special offer opens its dialog straight away, whatever buttonIsOpen and popupIsOpen say,
    // and without passing through OpenCampaignDialog, so no impression is counted for it here.
    if (campaignType == CampaignType::SpecialOffer) {
        if (dialog) dialog->Show();
        return;
    }
    if (button) button->sceneObject().SetActive(c.buttonIsOpen);
    // This is the same path as a tap on the button. Depending on the campaign it may open the web
    // page, or with noPopup run the action at once instead of showing a dialog.
    if (c.popupIsOpen) OpenCampaignDialog();
}

// ------------------------------------------------------------ countdown

void CampaignManager::SetCounterTexts(float hours, float minutes, float seconds) {
    const Campaign& c = *activeCampaign;
    if (auto* b = campaignButton.Get())
        if (auto* l = b->counterText.Get())
            l->SetText(CampaignCounterText(c.counterTextSize, c.counterTextColor, hours, minutes, seconds));
    if (auto* d = campaignDialog.Get())
        if (auto* l = d->counterPopupText.Get())
            l->SetText(CampaignCounterText(c.counterPopupTextSize, c.counterPopupTextColor, hours, minutes, seconds));
}

void CampaignManager::UpdateCountdownTimers(float hours, float minutes, float seconds) {
    // The count of an earlier campaign can still be running after an inactive one has replaced it;
    // this test keeps it from writing to the labels.
    if (activeCampaign && activeCampaign->active) SetCounterTexts(hours, minutes, seconds);
}

void CampaignManager::TimerComplete() {
    if (!activeCampaign) return;
    // Written explicitly, because the last regular report may have come a moment before the end
    // and would leave a second or so on display. An open dialog stays open with zeros; only the
    // button goes.
    SetCounterTexts(0, 0, 0);
    HideButton();
}

// ------------------------------------------------------------ taps

std::string CampaignManager::PageAddress() const {
    if (!activeCampaign) return "";
    // The pages read the platform as "ios" whatever the device is.
    return platform::WebAddress::AppendQuery(activeCampaign->openUrl,
                                             "id=" + std::to_string(activeCampaign->id) + "&platform=ios");
}

void CampaignManager::OpenCampaignDialog() {
    if (!activeCampaign) return;
    const Campaign& c = *activeCampaign;
    if (c.crossType == 1) {
        // With a web page campaign the tap works as a switch: while the page is visible, the next
        // call hides it and takes the backdrop away.
        if (webView_ && webView_->Visible()) {
            webView_->SetVisibility(false);
            RemoveBackdrop();
            CountImpression();
            return;
        }
        // The backdrop has to come first, because OpenWebView removes it again when the page
        // cannot be shown. In the other order a failed page would leave the screen covered.
        ShowBackdrop();
        OpenWebView(PageAddress());
    } else if (c.noPopup) {
        PurchaseCampaign("");
    } else if (auto* d = campaignDialog.Get()) {
        d->Show();
    }
    CountImpression();
}

void CampaignManager::CloseCampaignDialog() {
    // When the campaign asks for it and keeps no button on screen, closing starts a new fetch, so
    // the next campaign can appear without a tap. It goes out without a last bet.
    if (activeCampaign && activeCampaign->requestAgain && !activeCampaign->buttonIsOpen) StartFetch(std::nullopt);
    if (auto* d = campaignDialog.Get()) d->Hide();
}

void CampaignManager::VipButton(bool val) {
    CloseCampaignDialog();
    Shop::PurchasePanel::instance().ShowOnTab(val ? Shop::ShopTab::Vip : Shop::ShopTab::Chips);
}

// Runs the action that actionType names at this moment, which OnPageMessage may have just changed.
// Numbers outside the list, such as the 0 of an unreadable action, fall to the default case and do
// nothing. `actionValue` matters only for a purchase in a web page campaign.
void CampaignManager::PurchaseCampaign(const std::string& actionValue) {
    if (!activeCampaign) return;
    const Campaign& c = *activeCampaign;
    using T = CampaignActionType;
    auto options = [](int page) {
        if (auto* lobby = Lobby::Ui::LobbySceneController::Active())
            lobby->OptionsButton(page);
        else
            spdlog::info("campaign: no menu controller in this scene for the options");
    };
    switch (static_cast<T>(c.actionType)) {
        case T::OpenVipCanvas: VipButton(true); break;
        case T::OpenPurchaseCanvas: VipButton(false); break;
        case T::OpenUrl:
            if (!c.openUrl.empty()) Utils::OpenUrl(c.openUrl);
            break;
        // The name identifies the offer to the service. ClaimOffer runs on after this call and, if
        // the claim succeeds, closes the dialog and hides the button itself.
        case T::UpdateMoney: StartRoutine(ClaimOffer(c.name)); break;
        case T::Purchase:
            // On a web page the chosen action says what to buy, so its value is used; otherwise it
            // is the campaign's own packet, with packetId 77 passed as "77". That is why the
            // dialog's button can pass an empty value.
            if (auto* m = PurchaseAssistant::main()) m->PurchaseItem(c.crossType == 1 ? actionValue : std::to_string(c.packetId));
            break;
        case T::OpenChatGlobal:
        case T::OpenChatFriend:
            if (auto* drawer = Chat::PrivateChatFriendsDialog::instance())
                drawer->ShowFromCampaignButton(c.actionType == static_cast<int>(T::OpenChatGlobal) ? "globalChatTab"
                                                                                                   : "friendTab");
            break;
        case T::OptionMessages: options(0); break;
        case T::OptionTablePrefs: options(1); break;
        case T::OptionGeneralSettings: options(2); break;
        case T::OptionHelp: options(3); break;
        case T::ProfileStatistics:
        case T::ProfileVip:
            // The search can also return the opponent's profile, which is a different screen, so
            // that type is skipped and the first remaining one is opened. Page 1 is the VIP page
            // and page 0 the statistics.
            for (auto* p : world().FindObjectsOfType<Social::ProfileCanvas>(true))
                if (!dynamic_cast<Social::ProfileCanvasOpponent*>(p)) {
                    p->TypeShow(c.actionType == static_cast<int>(T::ProfileVip) ? 1 : 0);
                    break;
                }
            break;
        case T::LeaderBoardDaily:
        case T::LeaderBoardWeekly:
            if (auto* board = Social::FindLeaderboardPanel())
                board->Show(c.actionType == static_cast<int>(T::LeaderBoardDaily) ? 2 : 1);
            break;
        case T::LeaderBoardMonthly:
            // The leaderboards have no monthly list.
            spdlog::info("campaign: there is no monthly leaderboard to open");
            break;
        case T::JackpotInfoDialog:
            for (auto* d : world().FindObjectsOfType<JackPotInfoDialog>(true)) {
                d->Show();
                break;
            }
            break;
        case T::FizzoCode:
            if (auto* shop = PurchaseCanvas::main()) shop->SpButtonClick();
            break;
        case T::None:
        default: break;
    }
    // Applies after each action, including those that did nothing, and does not wait for a claim
    // that is still running.
    if (c.afterClickPopupIsClose && campaignDialog.Get()) CloseCampaignDialog();
}

// ------------------------------------------------------------ web page

void CampaignManager::OpenWebView(const std::string& address) {
    // The view is created at the first use and kept, hidden, for later pages. The handlers are set
    // just this once, so they must not depend on the campaign of that moment; they look up the
    // current one when called.
    if (!webView_) {
        webView_ = platform::Platform::CreateWebView(/*transparent=*/false);
        if (!webView_) return;
        platform::WebView::Handlers h;
        const auto self = HandleAs<CampaignManager>();
        h.onMessage = [self](const std::string& m) {
            if (auto* me = self.Get()) me->OnPageMessage(m);
        };
        h.onError = [](const std::string& e) { spdlog::warn("campaign: the page could not be loaded ({})", e); };
        h.onClosedByUser = [self] {
            if (auto* me = self.Get()) me->ClosePage();
        };
        webView_->SetHandlers(std::move(h));
    }
    if (!webView_->Available()) {
        RemoveBackdrop();
        ShowWebViewUnavailableDialog(*webView_);
        return;
    }
    const auto& screen = engine::ScreenOf(world());
    const float sw = static_cast<float>(screen.width()), sh = static_cast<float>(screen.height());
    const auto size = activeCampaign->backgroundImageSize.value_or(CampaignElementSize{});
    // A third of the free space goes to each side. On a 1920 by 1080 screen with a picture of 1200
    // by 700, that gives (1920 - 1200) / 3 = 240 at the sides and 380 / 3, rounded to 127, above
    // and below. Without a size the margins are 640 and 360. A picture larger than the screen
    // would give negative margins, which the lower bound of 0 prevents.
    const int side = static_cast<int>(std::lround(std::max(0.f, (sw - size.width) / 3)));
    const int topBottom = static_cast<int>(std::lround(std::max(0.f, (sh - size.height) / 3)));
    webView_->SetFrame({side, topBottom, side, topBottom, screen.width(), screen.height()});
    bool loaded = webView_->LoadURL(address);
    // The scene's own page, when it has one, replaces the campaign's.
    if (Url.starts_with("http")) {
        // The call stands left of ||, so it is made even when the campaign's page has loaded. If
        // the scene's page is refused, the earlier success still counts and the campaign's page
        // stays.
        loaded = webView_->LoadURL(platform::WebAddress::EscapeBlanks(Url)) || loaded;
    } else if (!Url.empty()) {
        if (auto file = platform::WebAddress::AssetFileUrl(Url, engine::Resources::AssetsRoot()))
            loaded = webView_->LoadURL(*file) || loaded;
        else
            spdlog::warn("campaign: the scene's page is not a file name of the assets");
    }
    // An address the view refuses shows no empty page over a backdrop.
    if (!loaded) return RemoveBackdrop();
    webView_->SetVisibility(true);
}

void CampaignManager::ClosePage() {
    // Hidden and not destroyed, so the next OpenWebView can reuse the view and its handlers.
    if (webView_) webView_->SetVisibility(false);
    RemoveBackdrop();
}

// A page can say just two things: "close", or the position of one of the campaign's actions. With
// three actions, "2" picks the last one and "3" is ignored. The page thus never supplies an action
// or a product itself, only a choice among those the campaign brought.
void CampaignManager::OnPageMessage(const std::string& message) {
    if (message == "close") return ClosePage();
    if (!activeCampaign) return;
    const auto index = ParseActionIndex(message, activeCampaign->actions.size());
    if (!index) {
        spdlog::info("campaign: ignored a page message that names no action");
        return;
    }
    // A copy, so that the value passed on stays valid even if the campaign is replaced while the
    // action runs.
    const CampaignActionModel action = activeCampaign->actions[*index];
    // PurchaseCampaign takes its action from the campaign, so the choice is written there first.
    // It stays in place until another message or a new campaign changes it.
    activeCampaign->actionType = action.action;
    ClosePage();
    PurchaseCampaign(action.value);
}

void CampaignManager::ShowBackdrop() {
    // At most one backdrop exists at a time, so opening a page again does not stack a second,
    // darker layer.
    if (backdrop_.Get()) return;
    auto* canvas = sceneObject().parent();
    if (!canvas) return;
    auto& root = ui::CreateStretched(*canvas, kBackdropName);
    auto& img = root.AddComponent<engine::Image>();
    img.color = Color{0, 0, 0, 0.6f};
    root.AddComponent<engine::Button>();  // takes the taps meant for the menu below
    backdrop_ = root.GetHandle();
}

void CampaignManager::RemoveBackdrop() {
    if (auto* b = backdrop_.Get()) world().Destroy(*b);
    // The handle is cleared along with the object, so ShowBackdrop builds a new one the next time.
    // Calling this without a backdrop does nothing.
    backdrop_.Reset();
}

// ------------------------------------------------------------ REST

engine::Routine CampaignManager::ClaimOffer(std::string name) {
    // `name` is the routine's own copy, as the campaign it came from may be replaced during the
    // wait.
    auto op = Utils::Http().PostForm(DataHolders::Constants::CLAIM_OFFER(), {{"token", Utils::SessionToken()}, {"name", name}},
                                     Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) {
        spdlog::warn("campaign: claim failed (status {})", r.status);
        co_return;
    }
    const auto answer = nlohmann::json::parse(r.body, nullptr, false);
    // The message is optional: an unreadable answer, a missing "msg" or one that is the text
    // "null" shows no notice. The claim still counts as done, because the request's success alone
    // decides that.
    if (answer.is_object()) {
        auto it = answer.find("msg");
        if (it != answer.end() && it->is_string() && it->get<std::string>() != "null")
            NotifyMessage::AddToQueue(it->get<std::string>(), false);
    }
    CloseCampaignDialog();
    HideButton();
}

void CampaignManager::CountImpression() {
    const std::string host = DataHolders::Constants::Configuration().impressionCounterHost;
    // A configured host that is not a web address, an empty one included, turns the counting off.
    if (!platform::WebAddress::IsWeb(host)) return;
    const int rnd = engine::Random::Shared().Range(1, 1000);
    auto op = Utils::Http().Get(host + "/gosterim/843?tags=camp_87&rnd=" + std::to_string(rnd), Utils::RestOptions());
    // The answer is of no interest: the request runs on without a waiter.
    (void)op;
}

void CampaignManager::HideButton() {
    if (auto* b = campaignButton.Get()) b->sceneObject().SetActive(false);
}

// ------------------------------------------------------------ service

void CampaignService::FetchSpecialOffer(const std::string& lastBet) {
    // Without a manager the player gets the same dialog that an inactive special offer leads to,
    // so the request never ends without a sign.
    if (auto* m = Store::CampaignManager::sharedInstance()) return m->FetchSpecialOffer(lastBet);
    spdlog::info("campaign: no campaign manager in this scene; the removal text is shown instead");
    if (auto* state = Game::GameState::Instance()) state->ShowSceneReasonDialog();
}

// ------------------------------------------------------------ scene set-up

CampaignManager& AddCampaigns(engine::World& world, CampaignType type) {
    auto& canvas = ui::CreateCanvas(world, "CampaignCanvas", 32);
    auto& host = canvas.sceneObject();
    auto& managerObject = ui::CreateStretched(host, CampaignManager::kObjectName);
    auto& m = managerObject.AddComponent<CampaignManager>();
    // Start reads the type to decide whether to fetch, so it has to be set before Start runs.
    m.campaignType = type;
    m.campaignTimer = managerObject.AddComponent<CampaignTimer>().HandleAs<CampaignTimer>();
    const auto mh = m.HandleAs<CampaignManager>();

    // Only a room offer gets a button. For a special offer campaignButton stays empty, and the
    // manager's methods test for that.
    if (type == CampaignType::RoomOffer) {
        auto& b = ui::CreateButton(host, CampaignManager::kButtonName, "", {220, 220}, "button_orange", {-780, 180});
        auto& cb = b.sceneObject().AddComponent<CampaignButton>();
        cb.button = b.HandleAs<engine::Button>();
        cb.image = b.sceneObject().GetComponentHandle<engine::Image>();
        auto& counter = ui::CreateLabel(b.sceneObject(), "CounterText", "", 30, {260, 50}, {0, -130}, Color::White());
        counter.Fit(engine::TextOverflow::Shrink, 14);
        cb.counterText = counter.HandleAs<engine::Label>();
        b.onClick.Add([mh] {
            if (auto* me = mh.Get()) me->OpenCampaignDialog();
        });
        // Hidden until LoadImagesFromCache has a picture for it and the campaign's buttonIsOpen
        // allows it.
        b.sceneObject().SetActive(false);
        m.campaignButton = cb.HandleAs<CampaignButton>();
    }

    auto& dialogRoot = ui::CreateStretched(host, CampaignManager::kDialogName);
    auto& dim = dialogRoot.AddComponent<engine::Image>();
    dim.color = Color{0, 0, 0, 0.6f};
    auto& d = dialogRoot.AddComponent<CampaignDialog>();
    // The sizes and places given here and below are starting values; Layout overrides those for
    // which the campaign sends its own.
    auto& picture = ui::CreateImage(dialogRoot, "CampaignPicture", "panel", {1200, 700}, {0, 0});
    d.backgroundButton = picture.HandleAs<engine::Image>();
    auto& purchase = ui::CreateButton(dialogRoot, CampaignManager::kPurchaseButtonName, "", {420, 130}, "button_green",
                                      {0, -260});
    d.purchaseButton = purchase.sceneObject().GetHandle();
    d.purchaseButtonImage = purchase.sceneObject().GetComponentHandle<engine::Image>();
    purchase.onClick.Add([mh] {
        if (auto* me = mh.Get()) me->PurchaseCampaign("");
    });
    auto& close = ui::CreateButton(dialogRoot, CampaignManager::kCloseButtonName, "", CampaignManager::kCloseButtonSize,
                                   "close_button", {560, 300});
    d.closeButton = close.sceneObject().GetHandle();
    close.onClick.Add([mh] {
        if (auto* me = mh.Get()) me->CloseCampaignDialog();
    });
    auto& popupCounter = ui::CreateLabel(dialogRoot, "CounterPopupText", "", 40, {400, 60}, {0, 260}, Color::White());
    popupCounter.Fit(engine::TextOverflow::Shrink, 14);
    d.counterPopupText = popupCounter.HandleAs<engine::Label>();
    // Kept hidden from the start, so that nothing shows before a campaign has been fetched and its
    // pictures are in place.
    dialogRoot.SetActive(false);
    m.campaignDialog = d.HandleAs<CampaignDialog>();
    return m;
}

}  // namespace Store
