#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Managers/LevelConfigSO.h"
#include "game/Shared/Singleton.h"

namespace lawnkeep {

class AudioManager;

// The lines spoken before a level: speaker, portrait and a typed-out text over the lawn. It
// only overlays play: the waves go on underneath and the game state is left alone. Belongs to
// the level scene.
class DialogueManager : public engine::ComponentOf<DialogueManager, engine::Behaviour>,
                        public Singleton<DialogueManager, SingletonLifetime::SceneOnly> {
public:
    using DialogueData = LevelConfigSO::DialogueData;

    static constexpr const char* TYPING_SOUND = "tap2";
    static constexpr float TYPING_VOLUME = 0.5f;

    // Authored panel.
    engine::Handle<engine::GameObject> dialoguePanel;
    engine::Handle<engine::Text> speakerNameText;
    engine::Handle<engine::Text> dialogueText;
    engine::Handle<engine::Image> avatarImage;
    engine::Handle<engine::Button> continueButton;
    engine::Handle<engine::Image> dialogueBox;

    float typingSpeed = 0.05f;      // after each character
    float punctuationPause = 0.2f;  // after a sentence mark that is not the last character
    bool debugMode = false;         // logs each line as it is shown and typed

    void StartDialogue(const std::vector<DialogueData>& dialogues);
    // Makes room, when a level loads, for its lines and for the labels that show them, so that
    // starting its dialogue in play allocates nothing; a dialogue running is left alone.
    void PrepareLines(const std::vector<DialogueData>& dialogues);
    void StartDialogueManually(const std::vector<DialogueData>& dialogues);
    // Finishes the typing, or shows the next line, or ends after the last one.
    void ContinueDialogue();
    void EndDialogue();
    void SkipAllDialogues();
    bool IsDialogueActive() const { return isDialogueActive_; }
    bool IsTyping() const { return isTyping_; }
    int32_t CurrentDialogueIndex() const { return currentDialogueIndex_; }

    static void Reflect();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void InitializeComponents();
    void OnLevelStart(int32_t levelIndex);
    const LevelConfigSO* GetCurrentLevelConfig() const;
    engine::Routine StartDialogueNextFrame(std::vector<DialogueData> dialogues);

    void ShowDialoguePanel();
    void HideDialoguePanel();
    void DisplayDialogue(const DialogueData& dialogue);
    // `text` is the line held in currentDialogues_, which stays while the typing runs: a new
    // dialogue stops the typing before it copies its lines in.
    engine::Routine TypeDialogue(std::string_view text);
    engine::Routine AutoAdvanceDialogue(float delay);
    void CompleteTyping();
    void StopTypeEffect();
    void StopAutoAdvance();
    void SetContinueButtonVisible(bool visible);
    const DialogueData* CurrentLine() const;
    void CopyLines(const std::vector<DialogueData>& dialogues);

    // The lines of the dialogue running are the first lineCount_; the rest keep their room for
    // the next one.
    std::vector<DialogueData> currentDialogues_;
    size_t lineCount_ = 0;
    int32_t currentDialogueIndex_ = 0;
    bool isTyping_ = false;
    bool isDialogueActive_ = false;
    engine::RoutineHandle typeCoroutine_;
    engine::RoutineHandle autoAdvanceCoroutine_;
    engine::Handle<AudioManager> audioManager_;
    bool subscribedToGame_ = false;
};

}  // namespace lawnkeep
