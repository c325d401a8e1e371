#pragma once
// The client's short sound effects, made when first played from a few tones
// and noise bursts instead of shipped files: 16-bit mono PCM at 22050 Hz.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Sound {

inline constexpr int kClipSampleRate = 22050;

struct ClipData {
    std::string name;
    std::vector<int16_t> samples;  // mono
};

// Names of the clips, one per sound operation; the tile throw has three.
inline constexpr std::string_view kButtonClick = "button_click";
inline constexpr std::string_view kLoginSuccess = "login_success";
inline constexpr std::string_view kPunish = "punish";
inline constexpr std::string_view kSit = "sit";
inline constexpr std::string_view kMessageIncoming = "message_incoming";
inline constexpr std::string_view kTileGroupThrow = "tile_group_throw";
inline constexpr std::string_view kJackpotWin = "jackpot_win";
inline constexpr std::string_view kLevelUp = "level_up";
inline constexpr std::string_view kRoundLost = "round_lost";
inline constexpr std::string_view kSortTiles = "sort_tiles";
inline constexpr std::string_view kPurchaseSuccess = "purchase_success";
inline constexpr std::string_view kClaimBonus = "claim_bonus";
inline constexpr std::string_view kCloseDialog = "close_dialog";
inline constexpr std::string_view kTileThrow[3] = {"tile_throw_1", "tile_throw_2", "tile_throw_3"};
// Every clip's name.
inline constexpr std::string_view kClipNames[] = {
    kButtonClick, kLoginSuccess, kPunish, kSit, kMessageIncoming, kTileGroupThrow, kJackpotWin, kLevelUp,
    kRoundLost, kSortTiles, kPurchaseSuccess, kClaimBonus, kCloseDialog, kTileThrow[0], kTileThrow[1], kTileThrow[2]};

// The clip as a WAV file (RIFF, PCM, 16-bit mono), as the audio output loads it.
std::vector<uint8_t> ToWav(const ClipData& clip);

// Every clip (deterministic: the same samples on every run).
std::vector<ClipData> SynthesizeClips();
// One clip by name; empty samples for an unknown name.
ClipData SynthesizeClip(std::string_view name);

}  // namespace Sound
