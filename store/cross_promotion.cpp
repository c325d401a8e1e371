/*
 * Fetches one cross-promotion record, shows a small panel for it and loads its page into a web
 * view that opens on a tap, or by itself when the record asks for that. The assistant runs the
 * fetch and owns the web view; the panel handles its own size, position, colour and picture.
 * Opening enlarges the panel at once and then fits the view over it, while closing hides the view
 * and shrinks the panel over several frames. Until that shrinking ends, presenceAnimationRunning
 * is non-zero and further requests to open or close do nothing.
 */
#include "store/cross_promotion.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/variables.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "engine/ui/sprite.hpp"
#include "platform/platform.hpp"
#include "store/campaigns.hpp"

namespace Store {
namespace {

using engine::Color;
using engine::Vec2;
namespace ui = engine::ui;

// Without a curve the progress is used as it is, which makes the movement depend on x alone.
float Apply(const PromotionPanel::Curve& c, float x) { return c ? c(x) : x; }
Vec2 Lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // A string of blanks only has to leave here, because substr throws when its start is npos.
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace

// ------------------------------------------------------------ panel

void PromotionPanel::Awake() {
    // These are the resting values presenceOut returns to, so they have to be read before
    // presenceInstantIn first changes the rectangle.
    if (auto* rt = getRectTransform()) {
        initialSize = rt->sizeDelta();
        initialPosition = rt->anchoredPosition();
    }
    if (auto* bg = imgBackgroundPanel.Get()) initialImgBackgroundPanelColor = bg->color;
    if (auto* img = goCrossImage.Get()) img->sceneObject().SetActive(false);
}

engine::RectTransform* PromotionPanel::getRectTransform() {
    if (!rect_.Get()) rect_ = sceneObject().GetComponentHandle<engine::RectTransform>();
    return rect_.Get();
}

void PromotionPanel::presenceInstantIn() {
    // Dropping the animation here bypasses Finish, so onInCompleted is neither called nor cleared.
    animation_.reset();
    presenceAnimationRunning = 0;
    for (auto& h : hideObjectsWhenVisible)
        if (auto* o = h.Get()) o->SetActive(false);
    // A colour text that cannot be parsed leaves the present background colour in place.
    if (auto* bg = imgBackgroundPanel.Get())
        if (auto c = engine::ParseColor(backgroundColorHex)) bg->color = *c;
    auto* rt = getRectTransform();
    if (!rt) return;
    Vec2 parent = engine::kReferenceResolution;
    if (auto* p = parentCanvasRect.Get()) parent = {p->width(), p->height()};
    // The record's size is meant for a 1920 by 1080 screen and is scaled on each axis separately:
    // 960 by 540 on a parent of 2400 by 1080 becomes 1200 by 540.
    rt->SetSizeDelta({referenceSize.x / 1920.f * parent.x, referenceSize.y / 1080.f * parent.y});
    rt->SetAnchoredPosition(targetVisiblePosition);
}

// Starts the way back to the resting state from wherever the panel is now. False means nothing was
// started, because an animation is running or there is no rectangle; Close then leaves the web
// view as it is.
bool PromotionPanel::presenceOut() {
    if (presenceAnimationRunning != 0) return false;
    auto* rt = getRectTransform();
    if (!rt) return false;
    presenceAnimationRunning = -1;
    Animation a;
    // Update divides by this duration, so it is kept above zero.
    a.d = std::max(animationOutSpeed, 1e-3f);
    a.fromPosition = rt->anchoredPosition();
    a.toPosition = initialPosition;
    a.fromSize = rt->sizeDelta();
    a.toSize = initialSize;
    a.toColor = initialImgBackgroundPanelColor;
    a.goingIn = false;
    a.position = curvePositionOut;
    a.size = curveSizeOut;
    animation_ = std::move(a);
    return true;
}

void PromotionPanel::Update() {
    if (!animation_) return;
    auto& a = *animation_;
    auto* rt = getRectTransform();
    // Finishing here also clears presenceAnimationRunning, which would otherwise block opening and
    // closing for good.
    if (!rt) return Finish();
    a.t += world().time().deltaTime;
    // The animation runs half a second past its duration before the exact end values are set. With
    // a duration of 0.5 the curves are therefore called with x up to 2.
    if (a.t > a.d + 0.5f) {
        rt->SetAnchoredPosition(a.toPosition);
        rt->SetSizeDelta(a.toSize);
        if (auto* bg = imgBackgroundPanel.Get()) bg->color = a.toColor;
        return Finish();
    }
    const float x = a.t / a.d;
    // A blend from the start towards the end scaled by the curve's value.
    const float ep = Apply(a.position, x), es = Apply(a.size, x);
    // The curve's value counts twice, in the end point and in the blend. Going from 0 to -820 with
    // a value of 0.5 gives -205, not -410; a value of 1 lands exactly on the target.
    rt->SetAnchoredPosition(Lerp(a.fromPosition, a.toPosition * ep, ep));
    rt->SetSizeDelta(Lerp(a.fromSize, a.toSize * es, es));
    // Unlike position and size, the colour blends from its current value, so the steps add up from
    // frame to frame.
    if (auto* bg = imgBackgroundPanel.Get()) bg->color = engine::Lerp(bg->color, a.toColor, es);
    const bool pastThreshold = a.goingIn ? x > 0.2f : x > 0.8f;
    if (pastThreshold && !hideObjectsWhenVisible.empty()) {
        // The first object stands for the whole list: once its state has changed, the later frames
        // leave the list alone.
        auto* first = hideObjectsWhenVisible.front().Get();
        const bool shown = first && first->activeSelf();
        if (a.goingIn && shown)
            for (auto& h : hideObjectsWhenVisible) {
                if (auto* o = h.Get()) o->SetActive(false);
            }
        else if (!a.goingIn && first && !shown)
            for (auto& h : hideObjectsWhenVisible)
                if (auto* o = h.Get()) o->SetActive(true);
    }
}

void PromotionPanel::Finish() {
    // The direction is read before reset destroys the animation. The callback runs while
    // presenceAnimationRunning still has its old value, and a new onInCompleted set inside the
    // callback is cleared below.
    const bool goingIn = animation_ && animation_->goingIn;
    animation_.reset();
    if (goingIn && onInCompleted) onInCompleted();
    presenceAnimationRunning = 0;
    onInCompleted = nullptr;
}

engine::Routine PromotionPanel::LoadCrossImage(std::string address) {
    auto* img = goCrossImage.Get();
    address = Trim(address);
    // Without a usable address the picture is hidden, whereas a failed download or unreadable
    // image further down leaves it as it was.
    if (address.empty() || !platform::WebAddress::IsWeb(address)) {
        if (img) img->sceneObject().SetActive(false);
        co_return;
    }
    engine::HttpOptions options = Utils::RestOptions();
    options.maxBodyBytes = Utils::kMaxPictureBytes;
    auto op = Utils::Http().Get(address, options);
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) co_return;
    const std::vector<uint8_t> bytes(r.body.begin(), r.body.end());
    auto texture = engine::LoadImage(bytes);
    if (!texture) co_return;
    auto sprite = engine::Sprite::FromTexture(std::move(texture), address);
    sprite->pivot = {0.5f, 0.5f};
    // The handle is resolved again because the image may have gone while the download was waiting.
    if (auto* shown = goCrossImage.Get()) {
        shown->SetSprite(std::move(sprite));
        shown->sceneObject().SetActive(true);
    }
}

// ------------------------------------------------------------ assistant

void PromotionAssistant::Awake() {
    live_ = slot_.Claim(*this, engine::SingletonMode::Unique);
    // A second assistant removes itself. Its live_ stays false, so Start fetches nothing and
    // OnDestroy does not release the slot the first one holds.
    if (!live_) {
        world().Destroy(sceneObject());
        return;
    }
    activeCampaign.reset();
    if (auto* p = panel.Get()) p->sceneObject().SetActive(false);
}

void PromotionAssistant::OnDestroy() {
    if (!live_) return;
    webView_.reset();
    slot_.Release(*this);
}

void PromotionAssistant::Start() {
    if (live_) StartRoutine(FetchAndShow());
}

void PromotionAssistant::Update() {
    if (webView_) webView_->Poll();
}

std::optional<std::string> PromotionAssistant::PageAddressFor(const std::string& crossURL) {
    // An address beginning with "http" never falls back to the assets: if it is no web address
    // even with its blanks escaped, there is no page. Other values are taken as asset file names.
    if (crossURL.starts_with("http")) {
        const std::string escaped = platform::WebAddress::EscapeBlanks(crossURL);
        if (platform::WebAddress::IsWeb(escaped)) return escaped;
        return std::nullopt;
    }
    return platform::WebAddress::AssetFileUrl(crossURL, engine::Resources::AssetsRoot());
}

engine::Routine PromotionAssistant::FetchAndShow() {
    co_await engine::NextFrame();
    std::string url = apiUrl;
    if (url.empty()) {
        const std::string host = DataHolders::Constants::Configuration().crossPromotionHost;
        if (host.empty()) co_return;
        url = host + kPath;
    }
    auto op = Utils::Http().PostForm(url, {{"action", "getCampaign"}, {"version", std::to_string(version)}},
                                     Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) {
        if (logDebugInfo) spdlog::info("cross-promotion: fetch failed (status {})", r.status);
        co_return;
    }
    activeCampaign = CrossCampaign::FromAnswer(r.body);
    if (logDebugInfo) spdlog::info("cross-promotion: {}", activeCampaign ? "record received" : "unreadable answer");
    if (!activeCampaign || activeCampaign->crossURL.empty()) co_return;
    const auto address = PageAddressFor(activeCampaign->crossURL);
    if (!address) {
        spdlog::warn("cross-promotion: the page is neither a web address nor a file name of the assets; not shown");
        co_return;
    }
    if (auto* p = panel.Get()) {
        // presenceInstantIn reads the size and colour, so they are set before the page can be
        // opened.
        p->referenceSize = {static_cast<float>(activeCampaign->screenWidth), static_cast<float>(activeCampaign->screenHeight)};
        p->backgroundColorHex = activeCampaign->backgroundColorHex;
        p->sceneObject().SetActive(true);
        p->StartRoutine(p->LoadCrossImage(activeCampaign->crossImage));
    }
    CreateWebView(*address);
    auto& vars = Variables::Get();
    if (activeCampaign->initOpen && !vars.initCampaignOpened) {
        // The flag lives in Variables, not in the assistant, so another assistant finding it set
        // will not open its page unasked.
        vars.initCampaignOpened = true;
        co_await engine::NextFrame();
        ShowWebView();
    }
}

void PromotionAssistant::CreateWebView(const std::string& address) {
    // A view that already exists is kept, and the new address is not loaded into it.
    if (webView_) return;
    webView_ = platform::Platform::CreateWebView(/*transparent=*/true);
    if (!webView_) return;
    platform::WebView::Handlers h;
    // The handlers hold a handle instead of this, so a call after the assistant has gone finds
    // null and does nothing.
    const auto self = HandleAs<PromotionAssistant>();
    h.onMessage = [self](const std::string& m) {
        auto* me = self.Get();
        if (me && m == "close") me->Close();
    };
    h.onError = [self](const std::string& e) {
        spdlog::warn("cross-promotion: the page could not be loaded ({})", e);
        if (auto* me = self.Get()) me->Close();
    };
    h.onClosedByUser = [self] {
        if (auto* me = self.Get()) me->Close();
    };
    webView_->SetHandlers(std::move(h));
    // An unavailable view would only report its reason now; it says so in a
    // dialog when the player opens the page.
    if (webView_->Available()) webView_->LoadURL(address);
}

// Gives the view's distances from the left, top, right and bottom screen edges, in whole pixels.
// Screen points count y upwards, hence the flip: on 1920 by 1080, corners at (480, 810) and (1440,
// 270) give 480, 270, 480 and 270. Without a panel rectangle the preset frame is used.
platform::WebViewFrame PromotionAssistant::PanelFrame() {
    auto& screen = engine::ScreenOf(world());
    const int sw = screen.width(), sh = screen.height();
    auto* p = panel.Get();
    auto* rt = p ? p->getRectTransform() : nullptr;
    if (!rt) return frame;
    // Corners: bottom-left, top-left, top-right, bottom-right.
    const auto corners = rt->WorldCorners();
    const auto topLeft = engine::WorldToScreenPoint(world(), corners[1]);
    const auto bottomRight = engine::WorldToScreenPoint(world(), corners[3]);
    const float x = topLeft.x, y = static_cast<float>(sh) - topLeft.y;
    const float width = bottomRight.x - topLeft.x, height = topLeft.y - bottomRight.y;
    auto cut = [](float v) { return static_cast<int>(std::trunc(v)); };
    return {cut(x), cut(y), cut(static_cast<float>(sw) - (x + width)), cut(static_cast<float>(sh) - (y + height)), sw, sh};
}

void PromotionAssistant::ShowWebView() {
    auto* p = panel.Get();
    if (!webView_ || (p && p->presenceAnimationRunning != 0)) return;
    if (!webView_->Available()) {
        ShowWebViewUnavailableDialog(*webView_);
        return;
    }
    // The panel has to grow first, since PanelFrame measures it; the other way round the view
    // would get the small resting size.
    if (p) p->presenceInstantIn();
    webView_->SetFrame(PanelFrame());
    webView_->SetVisibility(true);
}

void PromotionAssistant::Close() {
    auto* p = panel.Get();
    if (!p) {
        if (webView_) webView_->SetVisibility(false);
        return;
    }
    // The view is hidden only if the shrinking really started, so a second close during the
    // animation changes nothing.
    if (p->presenceOut() && webView_) webView_->SetVisibility(false);
}

// ------------------------------------------------------------ scene set-up

PromotionAssistant& AddCrossPromotion(engine::World& world) {
    auto& canvas = ui::CreateCanvas(world, "CrossPromotionCanvas", 31);
    auto& host = canvas.sceneObject();
    // The panel rests small in the lower left corner (a tap opens the page)
    // and grows to the record's size over the middle of the screen.
    // A plain picture, so that the record's background colour shows as it is.
    auto& panelImage = ui::CreatePanel(host, "PromotionPanel", "white", {150, 150}, {-820, -250});
    panelImage.color = Color::FromRgba8(24, 30, 44);
    auto& panelObject = panelImage.sceneObject();
    auto& star = ui::CreateLabel(panelObject, "Star", "★", 80, {140, 140}, {0, 0}, Color::FromRgba8(255, 214, 92));
    auto& picture = ui::CreateImage(panelObject, "CrossImage", "panel_light", {150, 150});
    if (auto* prt = picture.sceneObject().GetComponent<engine::RectTransform>()) {
        // Beside the panel, right of its right edge, whatever its size.
        prt->SetAnchors({1, 0.5f}, {1, 0.5f});
        prt->SetPivot({0, 0.5f});
        prt->SetAnchoredPosition({20, 0});
    }
    auto& p = panelObject.AddComponent<PromotionPanel>();
    p.imgBackgroundPanel = panelImage.HandleAs<engine::Image>();
    p.goCrossImage = picture.HandleAs<engine::Image>();
    p.parentCanvasRect = host.GetComponentHandle<engine::RectTransform>();
    p.hideObjectsWhenVisible.push_back(star.sceneObject().GetHandle());
    // Set here as well, so the resting colour is right even if Awake ran before imgBackgroundPanel
    // was assigned.
    p.initialImgBackgroundPanelColor = panelImage.color;
    picture.sceneObject().SetActive(false);

    auto& assistantObject = world.CreateObject("PromotionAssistant");
    auto& a = assistantObject.AddComponent<PromotionAssistant>();
    a.panel = p.HandleAs<PromotionPanel>();
    const auto ah = a.HandleAs<PromotionAssistant>();
    panelObject.AddComponent<engine::Button>().onClick.Add([ah] {
        if (auto* me = ah.Get()) me->ShowWebView();
    });
    // Stays hidden until FetchAndShow has a record with a usable page address.
    panelObject.SetActive(false);
    return a;
}

}  // namespace Store
