#pragma once
// The chat companion: the user chats with a species of creature, which
// answers in its own voice through the Messages API when the user has an API
// key, and with built-in lines when there is none or the call failed. It
// keeps each species' chat history ("chat.<id>", the newest 40 messages),
// the species' nicknames, the user's name and the key (in the desktop
// keyring, never in the settings file or a log).

#include "Care/CompanionText.h"
#include "Companion/MessagesApi.h"
#include "Companion/SecretStore.h"
#include "Engine/Species.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Defaults;

struct CompanionAIHost {
    Defaults& defaults;
    // The network of the Messages API; none: every call fails as unreachable.
    std::unique_ptr<MessagesNet> net;
    // Where the key is kept; none: for this run only.
    std::unique_ptr<SecretStore> secrets;
    // "ANTHROPIC_API_KEY", which wins over the stored key when not empty.
    std::optional<std::string> environmentKey;
    // Seconds since 1970 now, and the local hour (0 to 23).
    std::function<double()> now;
    std::function<std::int64_t()> hour;
    // A number in [0, 1) for the built-in lines' picks.
    std::function<double()> random;
    // Runs the work on the main loop after the current call has returned;
    // none runs it at once.
    std::function<void(std::function<void()>)> soon;
    // Where a stored history that did not read is reported.
    std::function<void(const std::string&)> log;
};

class CompanionAI {
public:
    static constexpr std::size_t historyLimit = 40;
    static constexpr std::size_t messageLimit = 800;
    // The keyring entry of the API key: this service, account "api-key".
    static constexpr const char* keyringService = "com.wendlecroft.tuftkins.anthropic";

    using Message = CompanionText::Message;
    using Day = CompanionText::Day;
    // The answer's text and the action it asks for, if any.
    using ReplyDone = std::function<void(const std::string& text, const std::optional<std::string>& action)>;

    explicit CompanionAI(CompanionAIHost host);
    ~CompanionAI();
    CompanionAI(const CompanionAI&) = delete;
    CompanionAI& operator=(const CompanionAI&) = delete;

    // Stores the user's text (its first 800 characters) at once and answers
    // later, on the main loop: the answer is stored, then `done` runs once.
    void reply(const std::string& text, const SpeciesInfo& species, const Bond& bond, const Day& day,
               ReplyDone done);
    // A morning, evening or other line for a bubble; never stored.
    void moment(const std::string& kind, const SpeciesInfo& species, const Bond& bond, const Day& day,
                std::function<void(const std::string&)> done);

    std::vector<Message> history(const std::string& speciesID) const;
    void forget(const std::string& speciesID);
    // Answers stored for the species since launch: the chat page waits for
    // this to grow, since a full history no longer does.
    std::int64_t answers(const std::string& speciesID) const;

    std::optional<std::string> nickname(const std::string& speciesID) const;
    void setNickname(const std::string& speciesID, const std::optional<std::string>& name);
    std::optional<std::string> userName() const;
    void setUserName(const std::optional<std::string>& name);

    bool hasKey() const { return key().has_value(); }
    // Stores the key (none or empty removes it) and clears the last problem.
    void setKey(const std::optional<std::string>& key);
    // Keeps a key in a file only the user can read, as the user asked; false
    // when the file could not be written (the key then lasts this run only).
    bool keepKeyInFile(const std::string& key);
    // Why the key lives only as long as this run, when it does.
    std::optional<std::string> keyNote() const { return secrets_->note(); }
    // The file the key is kept in, when the user chose one.
    std::optional<std::filesystem::path> keyFile() const { return secrets_->keyFile(); }

    // The line of the last failed chat answer, until a key is stored.
    const std::optional<std::string>& lastProblem() const { return lastProblem_; }
    std::string endpoint() const;

    // The prompt's facts for a species: its shown name and the user's.
    CompanionText::Speaker speaker(const SpeciesInfo& species) const;
    std::string systemPrompt(const SpeciesInfo& species, const Bond& bond, const Day& day) const;

private:
    // The environment's key, else the stored one; without `askKeyring` only
    // one already known, so the keyring is not woken.
    std::optional<std::string> key(bool askKeyring = true) const;
    void remember(const std::string& speciesID, const Message& message);
    void call(const std::string& key, const std::string& system, const nlohmann::json& messages,
              std::function<void(MessagesApi::CallResult)> done);
    void later(std::function<void()> work);

    CompanionAIHost host_;
    std::unique_ptr<SecretStore> secrets_;
    std::optional<std::string> lastProblem_;
    std::map<std::string, std::int64_t> answers_;
    // Cleared when the companion goes, so a late network answer touches nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
