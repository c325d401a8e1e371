#pragma once
// Cross-promotion: a service names a page to promote; the client shows it
// in the platform's web view, framed by an animated panel with a picture
// beside it. PromotionAssistant fetches the promotion once when it starts
// and drives the web view; PromotionPanel grows into place and shrinks away.
//
// The page is a web address, or the plain name of a file of the assets
// folder: a name with a folder, a drive or a scheme in it is refused, so the
// service never chooses a path of this machine. The page closes when it
// posts "close" or fails to load; every other message is ignored. Where no
// web view can run, opening the page says so in a dialog.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "platform/web_view.hpp"
#include "store/campaign_record.hpp"

namespace Store {

class PromotionPanel : public engine::Component {
public:
    using Curve = std::function<float(float)>;
    Curve curveSizeIn, curvePositionIn, curveSizeOut, curvePositionOut;  // 0..1 -> 0..1; empty: linear
    float animationInSpeed = 1, animationOutSpeed = 1;                    // seconds
    std::vector<engine::Handle<engine::SceneObject>> hideObjectsWhenVisible;
    engine::Handle<engine::Image> goCrossImage;
    engine::Handle<engine::RectTransform> parentCanvasRect;
    engine::Handle<engine::Image> imgBackgroundPanel;

    // 1 growing in, -1 shrinking out, 0 idle.
    int presenceAnimationRunning = 0;
    engine::Vec2 initialSize{}, initialPosition{};
    engine::Color initialImgBackgroundPanelColor = engine::Color::White();
    engine::Vec2 targetVisiblePosition{0, 0};
    std::function<void()> onInCompleted;
    // The promotion's look (from the record).
    engine::Vec2 referenceSize{};  // screenWidth, screenHeight of the 1920x1080 layout
    std::string backgroundColorHex;

    void presenceInstantIn();
    // Starts shrinking back; false while another animation runs.
    bool presenceOut();
    engine::Routine LoadCrossImage(std::string address);
    engine::RectTransform* getRectTransform();

protected:
    void Awake() override;
    void Update() override;

private:
    struct Animation {
        float t = 0, d = 1;
        engine::Vec2 fromPosition, toPosition, fromSize, toSize;
        engine::Color toColor;
        bool goingIn = false;
        Curve position, size;
    };
    void Finish();
    std::optional<Animation> animation_;
    engine::Handle<engine::RectTransform> rect_;
};

class PromotionAssistant : public engine::Component {
public:
    static constexpr const char* kPath = "/new/crosspromo/index.php";
    static PromotionAssistant* main() { return slot_.Get(); }

    std::string apiUrl;  // empty: the configured service host with kPath
    int version = 1;
    bool logDebugInfo = true;
    engine::Handle<PromotionPanel> panel;

    std::optional<CrossCampaign> activeCampaign;
    // The fallback frame when the panel has no rectangle.
    platform::WebViewFrame frame{};

    void ShowWebView();
    // The page address of a record's crossURL: a web address (blanks as
    // %20) or the asset file of a plain file name; nothing otherwise.
    static std::optional<std::string> PageAddressFor(const std::string& crossURL);
    platform::WebView* webView() const { return webView_.get(); }
    // The frame the web view gets for the panel's rectangle now.
    platform::WebViewFrame PanelFrame();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine FetchAndShow();
    void CreateWebView(const std::string& address);
    void Close();
    static inline engine::SingletonSlot<PromotionAssistant> slot_;
    bool live_ = false;
    std::shared_ptr<platform::WebView> webView_;
};

// The assistant, its panel (hidden) and the button that opens the page, in
// the running scene.
PromotionAssistant& AddCrossPromotion(engine::World& world);

}  // namespace Store
