/*
 * Plays a level's dialogue one line at a time. The level-start event loads the level's config and,
 * a frame later, StartDialogue copies the lines in, shows the panel and displays the first. Each
 * display starts a typing routine and, for a line with a display time, an auto-advance routine.
 * The continue button and that routine both go through ContinueDialogue, which moves the index on
 * until CurrentLine finds nothing and EndDialogue hides the panel. The index, lineCount_,
 * isTyping_ and the two routine handles are the shared state, so a routine has to be stopped
 * before the line it works on is replaced.
 */
#include "game/Managers/DialogueManager.h"

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Reflect.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/Managers/AudioManager.h"
#include "game/Managers/GameManager.h"

namespace lawnkeep {

using engine::Log;
using engine::NextFrame;
using engine::WaitForSeconds;

namespace {

constexpr float kShowSeconds = 0.3f;
constexpr float kHideSeconds = 0.2f;
const engine::Vector3 kShrunk{0.8f, 0.8f, 1.0f};
const engine::Vector3 kFullSize{1.0f, 1.0f, 1.0f};

// Where the UTF-8 character starting at `from` ends, so a Chinese character is typed as one.
size_t CharacterEnd(std::string_view text, size_t from) {
    const auto lead = static_cast<unsigned char>(text[from]);
    // The high bits of the lead byte give the length: for "中" (E4 B8 AD), 0xE4 >> 4 is 0xE, so 3
    // bytes. A stray continuation byte falls into the 4 case, and the loop below then decides how
    // far it reaches.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    size_t next = from + 1;
    // Stops early at the end of the text or at a byte that is not a continuation byte, so cut-off
    // input never reads past the end. The result is at least from + 1, which keeps the typing loop
    // moving.
    while (next < text.size() && next < from + length &&
           (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
        ++next;
    }
    return next;
}

// Expects one non-empty character as cut by CharacterEnd.
char32_t CodePoint(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return lead;
    }
    // The mask drops the length bits of the lead byte. For E4 B8 AD it is 0xFF >> 4 = 0x0F,
    // leaving 4; adding six bits from each following byte gives 0x138 and then 0x4E2D.
    char32_t value = lead & (0xFF >> (character.size() + 1));
    for (size_t i = 1; i < character.size(); ++i) {
        value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    }
    return value;
}

// Decides which characters make a typing sound, so spaces and punctuation are typed silently. 0xD7
// and 0xF7 are the multiplication and division signs, which sit among the accented letters.
bool IsLetterOrDigit(char32_t c) {
    const auto in = [c](char32_t from, char32_t to) { return c >= from && c <= to; };
    return in(U'0', U'9') || in(U'A', U'Z') || in(U'a', U'z') ||
           (in(0xC0, 0x24F) && c != 0xD7 && c != 0xF7) ||                   // accented Latin
           in(0x3400, 0x4DBF) || in(0x4E00, 0x9FFF) ||                      // Chinese characters
           in(0xFF10, 0xFF19) || in(0xFF21, 0xFF3A) || in(0xFF41, 0xFF5A);  // full-width
}

// Compares the whole character, since the full-width marks are several bytes long. The full-width
// comma counts as a mark, the ASCII comma does not.
bool IsSentenceMark(std::string_view character) {
    for (std::string_view mark : {".", "!", "?", "，", "。", "！", "？"}) {
        if (character == mark) {
            return true;
        }
    }
    return false;
}

}  // namespace

void DialogueManager::Awake() {
    if (!ClaimInstance()) {
        return;
    }
    InitializeComponents();
}

// Unassigned references are only logged. The other methods test each handle before use, so a
// dialogue still runs with whatever parts are present.
void DialogueManager::InitializeComponents() {
    if (!dialoguePanel) {
        Log::Error("DialogueManager未分配对话面板！");
    }
    if (!dialogueText || !speakerNameText || !avatarImage) {
        Log::Error("DialogueManager未分配所有必要的UI组件！");
    }
    if (!continueButton) {
        Log::Warning("DialogueManager未分配继续按钮！");
    } else {
        continueButton->onClick.Add(this, &DialogueManager::ContinueDialogue);
    }
}

void DialogueManager::Start() {
    audioManager_ = AudioManager::Instance();
    // Comes before the GameManager check, so the panel is put away even when there is no game to
    // subscribe to.
    HideDialoguePanel();
    GameManager* game = GameManager::Instance();
    if (game == nullptr) {
        Log::Error("DialogueManager无法找到GameManager实例！");
        return;
    }
    game->OnLevelStart.Add(this, &DialogueManager::OnLevelStart);
    // Set only once the listener is added, so that OnDestroy removes nothing that was never
    // registered.
    subscribedToGame_ = true;
}

void DialogueManager::OnDestroy() {
    GameManager* game = GameManager::Instance();
    if (game != nullptr && subscribedToGame_) {
        game->OnLevelStart.Remove(this, &DialogueManager::OnLevelStart);
    }
    if (dialoguePanel) {
        engine::Tweens::Kill(dialoguePanel->transform());
    }
    if (dialogueBox) {
        engine::Tweens::Kill(dialogueBox.Get());
    }
}

// The index passed in is used only for the warning; the config is looked up from the GameManager's
// own current level.
void DialogueManager::OnLevelStart(int32_t levelIndex) {
    const LevelConfigSO* config = GetCurrentLevelConfig();
    if (config == nullptr) {
        Log::Warning("DialogueManager无法获取关卡{0}的配置！", levelIndex);
        return;
    }
    if (config->hasDialogue && !config->dialogues.empty()) {
        StartCoroutine(StartDialogueNextFrame(config->dialogues));
    }
}

const LevelConfigSO* DialogueManager::GetCurrentLevelConfig() const {
    const GameManager* game = GameManager::Instance();
    if (game == nullptr) {
        return nullptr;
    }
    const std::string path = LevelConfigSO::AssetPath(game->CurrentLevelIndex());
    engine::AssetStore* store = engine::AssetStore::Main();
    // A missing store and a failed load both end as null and share the warning below.
    const LevelConfigSO* config = store != nullptr ? store->Load<LevelConfigSO>(path) : nullptr;
    if (config == nullptr) {
        Log::Warning("无法加载关卡配置: " + path);
    }
    return config;
}

// Takes the lines by value: the routine's frame then owns them across the wait, where a reference
// could outlive the caller's list.
engine::Routine DialogueManager::StartDialogueNextFrame(std::vector<DialogueData> dialogues) {
    co_await NextFrame{};
    StartDialogue(dialogues);
}

void DialogueManager::StartDialogue(const std::vector<DialogueData>& dialogues) {
    // An empty list returns before anything is stopped, so a dialogue already running carries on.
    if (dialogues.empty()) {
        Log::Warning("尝试开始空对话！");
        return;
    }
    // A dialogue started over a running one must not be advanced by the old one's timer.
    StopTypeEffect();
    StopAutoAdvance();
    CopyLines(dialogues);
    currentDialogueIndex_ = 0;
    // ShowDialoguePanel sets this too, but returns early when no panel is assigned; set here, the
    // dialogue counts as active either way.
    isDialogueActive_ = true;
    ShowDialoguePanel();
    // Passes the stored copy and not the caller's line, because the typing routine keeps a view of
    // its content.
    DisplayDialogue(currentDialogues_[0]);
}

void DialogueManager::PrepareLines(const std::vector<DialogueData>& dialogues) {
    if (isDialogueActive_) {
        return;
    }
    CopyLines(dialogues);
    // CopyLines has just set the count. Zero means no dialogue is running, so CurrentLine returns
    // null although the lines are stored.
    lineCount_ = 0;
    // Sizes are in bytes, not characters. For an empty label and contents of 10, 30 and 20 bytes,
    // the first two are assigned and the third is skipped.
    for (const DialogueData& line : dialogues) {
        // Each label keeps the room of the longest line it will show.
        if (speakerNameText && line.speakerName.size() > speakerNameText->text().size()) {
            speakerNameText->AssignText(line.speakerName);
        }
        if (dialogueText && line.content.size() > dialogueText->text().size()) {
            dialogueText->AssignText(line.content);
        }
    }
}

// Copied over the lines kept from before, whose strings keep their room.
void DialogueManager::CopyLines(const std::vector<DialogueData>& dialogues) {
    // The list grows but never shrinks: after five lines, a dialogue of three leaves size 5 and
    // lineCount_ 3. Growing can move the stored lines, which breaks pointers from CurrentLine and
    // the view held by a typing routine.
    if (currentDialogues_.size() < dialogues.size()) {
        currentDialogues_.resize(dialogues.size());
    }
    std::copy(dialogues.begin(), dialogues.end(), currentDialogues_.begin());
    lineCount_ = dialogues.size();
}

void DialogueManager::StartDialogueManually(const std::vector<DialogueData>& dialogues) {
    StartDialogue(dialogues);
}

void DialogueManager::ShowDialoguePanel() {
    if (!dialoguePanel) {
        return;
    }
    engine::Transform* panel = dialoguePanel->transform();
    // A hide still running would switch the panel off under the new dialogue.
    engine::Tweens::Kill(panel);
    dialoguePanel->SetActive(true);
    isDialogueActive_ = true;
    panel->SetLocalScale(kShrunk);
    if (dialogueBox) {
        engine::Tweens::Kill(dialogueBox.Get());
        // The box is made transparent first so that the fade always runs from 0 to 1, even if an
        // earlier fade was cut short.
        engine::Color color = dialogueBox->color();
        color.a = 0.0f;
        dialogueBox->SetColor(color);
        engine::UiTweens::Fade(dialogueBox.Get(), 1.0f, kShowSeconds);
    }
    engine::Tweens::Scale(panel, kFullSize, kShowSeconds).SetEase(engine::Ease::OutBack);
}

void DialogueManager::HideDialoguePanel() {
    if (!dialoguePanel) {
        return;
    }
    isDialogueActive_ = false;
    engine::Transform* panel = dialoguePanel->transform();
    engine::Tweens::Kill(panel);
    if (dialogueBox) {
        engine::Tweens::Kill(dialogueBox.Get());
        engine::UiTweens::Fade(dialogueBox.Get(), 0.0f, kHideSeconds);
    }
    // The callback holds its own copy of the panel handle and not this manager, and tests it
    // because the panel may be gone when the shrink ends.
    engine::Tweens::Scale(panel, kShrunk, kHideSeconds).OnComplete([handle = dialoguePanel] {
        if (handle) {
            handle->SetActive(false);
        }
    });
}

void DialogueManager::DisplayDialogue(const DialogueData& dialogue) {
    StopTypeEffect();
    if (speakerNameText) {
        speakerNameText->AssignText(dialogue.speakerName);
    }
    if (avatarImage) {
        // A line without a portrait hides the image, so the previous speaker's face does not stay
        // up.
        if (dialogue.avatarSprite != nullptr) {
            avatarImage->SetSprite(dialogue.avatarSprite);
        }
        avatarImage->gameObject()->SetActive(dialogue.avatarSprite != nullptr);
    }
    if (debugMode) {
        Log::Info("显示对话 {0}/{1}，{2}：{3}", currentDialogueIndex_ + 1, lineCount_,
                  dialogue.speakerName, dialogue.content);
    }
    AudioManager* audio = audioManager_.Get();
    if (!dialogue.voiceKey.empty() && audio != nullptr) {
        audio->PlaySFX(dialogue.voiceKey, 1.0f);
    }
    typeCoroutine_ = StartCoroutine(TypeDialogue(dialogue.content));
    StopAutoAdvance();
    // A positive display time makes the line advance by itself, and its continue button is not
    // shown again once typing has hidden it. Zero or less leaves the line waiting for the player.
    if (dialogue.displayTime > 0.0f) {
        autoAdvanceCoroutine_ = StartCoroutine(AutoAdvanceDialogue(dialogue.displayTime));
    } else {
        SetContinueButtonVisible(true);
    }
}

engine::Routine DialogueManager::TypeDialogue(std::string_view text) {
    if (dialogueText) {
        dialogueText->AssignText("");
    }
    isTyping_ = true;
    SetContinueButtonVisible(false);
    const std::string_view all = text;
    // With the default speeds "Hi. Go!" takes about 0.5 seconds: 0.2 after the full stop and 0.05
    // after each of the other six characters, the final mark included. Four of the seven make a
    // sound.
    for (size_t i = 0; i < all.size();) {
        const size_t next = CharacterEnd(all, i);
        const std::string_view character = all.substr(i, next - i);
        i = next;
        if (dialogueText) {
            dialogueText->AppendText(character);
        }
        AudioManager* audio = audioManager_.Get();
        if (audio != nullptr && IsLetterOrDigit(CodePoint(character))) {
            audio->PlaySFX(TYPING_SOUND, TYPING_VOLUME);
        }
        // The index has already moved past this character, so the comparison asks whether more
        // text follows.
        const bool pause = IsSentenceMark(character) && i < all.size();
        co_await WaitForSeconds{pause ? punctuationPause : typingSpeed};
    }
    isTyping_ = false;
    if (debugMode) {
        Log::Info("对话打字完成：{0}", text);
    }
    const DialogueData* line = CurrentLine();
    if (line != nullptr && line->displayTime <= 0.0f) {
        SetContinueButtonVisible(true);
    }
}

engine::Routine DialogueManager::AutoAdvanceDialogue(float delay) {
    // The delay counts from the end of typing, however it ended. A line typed for 2 seconds with a
    // display time of 3 moves on about 5 seconds after it appeared.
    engine::WaitUntil typed{[this] { return !isTyping_; }};
    co_await typed;
    co_await WaitForSeconds{delay};
    // Cleared before moving on, because ContinueDialogue calls StopAutoAdvance, which would
    // otherwise stop this routine from within itself.
    autoAdvanceCoroutine_ = {};
    ContinueDialogue();
}

void DialogueManager::ContinueDialogue() {
    // One call does one thing: during typing it only completes the text, and the next call
    // advances.
    if (isTyping_) {
        CompleteTyping();
        return;
    }
    // A timer left from this line would otherwise cut the next one short.
    StopAutoAdvance();
    // On the last of three lines the index goes from 2 to 3, CurrentLine returns null and the
    // dialogue ends.
    ++currentDialogueIndex_;
    if (const DialogueData* line = CurrentLine()) {
        DisplayDialogue(*line);
    } else {
        EndDialogue();
    }
}

void DialogueManager::CompleteTyping() {
    if (!isTyping_ || !typeCoroutine_) {
        return;
    }
    // The routine is stopped before the full text is assigned; still running, it would append
    // further characters to it.
    StopCoroutine(typeCoroutine_);
    typeCoroutine_ = {};
    const DialogueData* line = CurrentLine();
    if (line != nullptr && dialogueText) {
        dialogueText->AssignText(line->content);
    }
    isTyping_ = false;
    if (line != nullptr && line->displayTime <= 0.0f) {
        SetContinueButtonVisible(true);
    }
}

void DialogueManager::EndDialogue() {
    StopTypeEffect();
    StopAutoAdvance();
    isDialogueActive_ = false;
    currentDialogueIndex_ = 0;
    lineCount_ = 0;
    HideDialoguePanel();
    if (debugMode) {
        Log::Info("对话结束");
    }
}

void DialogueManager::SkipAllDialogues() {
    if (isDialogueActive_) {
        EndDialogue();
    }
}

void DialogueManager::StopTypeEffect() {
    if (typeCoroutine_) {
        StopCoroutine(typeCoroutine_);
        typeCoroutine_ = {};
    }
    // A stopped routine never reaches its own reset, and both ContinueDialogue and the
    // auto-advance wait depend on this flag.
    isTyping_ = false;
}

void DialogueManager::StopAutoAdvance() {
    if (autoAdvanceCoroutine_) {
        StopCoroutine(autoAdvanceCoroutine_);
        autoAdvanceCoroutine_ = {};
    }
}

void DialogueManager::SetContinueButtonVisible(bool visible) {
    if (continueButton) {
        continueButton->gameObject()->SetActive(visible);
    }
}

const DialogueManager::DialogueData* DialogueManager::CurrentLine() const {
    // Checked against lineCount_ and not the list's size, since entries beyond the count are
    // leftovers of a longer dialogue. The returned pointer holds only until the next CopyLines.
    if (currentDialogueIndex_ < 0 || currentDialogueIndex_ >= static_cast<int32_t>(lineCount_)) {
        return nullptr;
    }
    return &currentDialogues_[static_cast<size_t>(currentDialogueIndex_)];
}

void DialogueManager::Reflect() {
    engine::Reflect<DialogueManager>("DialogueManager")
        .Field("dialoguePanel", &DialogueManager::dialoguePanel)
        .Field("speakerNameText", &DialogueManager::speakerNameText)
        .Field("dialogueText", &DialogueManager::dialogueText)
        .Field("avatarImage", &DialogueManager::avatarImage)
        .Field("continueButton", &DialogueManager::continueButton)
        .Field("dialogueBox", &DialogueManager::dialogueBox)
        .Field("typingSpeed", &DialogueManager::typingSpeed)
        .Field("punctuationPause", &DialogueManager::punctuationPause)
        .Field("debugMode", &DialogueManager::debugMode);
}

}  // namespace lawnkeep
