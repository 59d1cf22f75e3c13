#pragma once

// The message types the app's components exchange on the bus, in one place so a typo is a
// compile error rather than a message nobody hears. What each carries is noted beside it.
namespace tl::msg {

// Question flow.
inline constexpr const char* GameDecider = "GameDecider";      // int 1: start the next question
inline constexpr const char* ColorGame = "ColorGame";          // int difficulty 1-2
inline constexpr const char* LettersGame = "LettersGame";      // int difficulty 1-3
inline constexpr const char* NumberGame = "NumberGame";        // int difficulty 1-3
inline constexpr const char* ShapesGame = "ShapesGame";        // int 1
inline constexpr const char* DifferentGame = "DifferentGame";  // int 1
inline constexpr const char* SizeGame = "SizeGame";            // int 1
inline constexpr const char* OnSetQuestion = "OnSetQuestion";  // string: the caption
inline constexpr const char* QuestionAudio = "QuestionAudio";  // two strings: game key, item

// Answer feedback.
inline constexpr const char* OnCorrect = "OnCorrect";          // int 1
inline constexpr const char* OnWrong = "OnWrong";              // int 1
inline constexpr const char* PositiveAudio = "PositiveAudio";  // int 1
inline constexpr const char* NegativeAudio = "NegativeAudio";  // int 1
inline constexpr const char* OnParticle = "OnParticle";        // point: where the burst plays
inline constexpr const char* PopButton = "PopButton";          // int 1: the button sound

// Spoken clips outside the question flow. Nothing in the app publishes these, so their clip folders
// ("audio/dolch", "audio/objects") are not shipped: no clip in them could ever play.
inline constexpr const char* FlashCard = "FlashCard";          // two strings: card kind, card name
inline constexpr const char* OnSingleAudio = "OnSingleAudio";  // string: a clip path below "audio/"

// The parent gate and what lies behind it.
inline constexpr const char* ParentGate = "PARENTGATE";              // string: destination key
inline constexpr const char* ParentGateReturn = "PARENTGATERETURN";  // string: action word
inline constexpr const char* ParentGateHide = "PARENTGATEHIDE";      // int 0
inline constexpr const char* OnGoToLink = "OnGoToLink";              // int 0
inline constexpr const char* OnShakeParent = "OnShakeParent";        // int 0
inline constexpr const char* OnsetShake = "OnsetShake";              // none published
inline constexpr const char* RateUsPopup = "RATEUSPOPUP";            // int 0: RateOffer shows the rate prompt

}  // namespace tl::msg
