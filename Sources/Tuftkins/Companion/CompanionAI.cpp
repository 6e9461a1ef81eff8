#include "Companion/CompanionAI.h"

#include "Defaults.h"
#include "Links/RelayChannel.h"
#include "Store/CompanionRecords.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"
#include "Wire/ControlWire.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

CompanionAI::CompanionAI(CompanionAIHost host) : host_(std::move(host)), secrets_(std::move(host_.secrets))
{
    if (!secrets_)
        secrets_ = std::make_unique<RunOnlySecretStore>();
}

CompanionAI::~CompanionAI() { *alive_ = false; }

void CompanionAI::later(std::function<void()> work)
{
    if (host_.soon)
        host_.soon(std::move(work));
    else
        work();
}

std::string CompanionAI::endpoint() const
{
    // The API key goes with every request: only over https, or plain http
    // to this computer (a local stand-in), as for the relay.
    const auto stored = host_.defaults.string(StoredKeys::chatEndpoint);
    if (stored && RelayChannel::acceptableBase(*stored))
        return *stored;
    return MessagesApi::defaultEndpoint;
}

std::optional<std::string> CompanionAI::key(bool askKeyring) const
{
    if (host_.environmentKey && !host_.environmentKey->empty())
        return host_.environmentKey;
    auto stored = askKeyring ? secrets_->key() : secrets_->knownKey();
    if (stored && stored->empty())
        return std::nullopt;
    return stored;
}

void CompanionAI::setKey(const std::optional<std::string>& key)
{
    if (key && !key->empty()) {
        secrets_->setKey(key);
        lastProblem_.reset();
    } else {
        secrets_->setKey(std::nullopt);
    }
}

bool CompanionAI::keepKeyInFile(const std::string& key)
{
    if (key.empty())
        return false;
    lastProblem_.reset();
    return secrets_->keepInFile(key);
}

std::vector<CompanionAI::Message> CompanionAI::history(const std::string& speciesID) const
{
    // Message by message: one that does not read is skipped alone, so the
    // next message does not store a history without the others.
    auto read = Records::readEntries(host_.defaults, StoredKeys::chatHistory(speciesID), host_.log, "message(s)",
                                     Records::decodeChatHistory);
    return read ? std::move(*read) : std::vector<Message>{};
}

void CompanionAI::remember(const std::string& speciesID, const Message& message)
{
    std::vector<Message> list = history(speciesID);
    list.push_back(message);
    if (list.size() > historyLimit)
        list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(historyLimit));
    host_.defaults.set(StoredKeys::chatHistory(speciesID), Records::encodeChatHistory(list));
}

void CompanionAI::forget(const std::string& speciesID) { host_.defaults.remove(StoredKeys::chatHistory(speciesID)); }

std::int64_t CompanionAI::answers(const std::string& speciesID) const
{
    const auto found = answers_.find(speciesID);
    return found == answers_.end() ? 0 : found->second;
}

std::optional<std::string> CompanionAI::nickname(const std::string& speciesID) const
{
    return host_.defaults.string(StoredKeys::nickname(speciesID));
}

void CompanionAI::setNickname(const std::string& speciesID, const std::optional<std::string>& name)
{
    const std::string trimmed = name ? CompanionText::trim(*name) : std::string();
    if (trimmed.empty())
        host_.defaults.remove(StoredKeys::nickname(speciesID));
    else
        host_.defaults.set(StoredKeys::nickname(speciesID), ControlWire::firstCharacters(trimmed, 24));
}

std::optional<std::string> CompanionAI::userName() const { return host_.defaults.string(StoredKeys::userName); }

void CompanionAI::setUserName(const std::optional<std::string>& name)
{
    if (name)
        host_.defaults.set(StoredKeys::userName, ControlWire::firstCharacters(*name, 30));
    else
        host_.defaults.remove(StoredKeys::userName);
}

CompanionText::Speaker CompanionAI::speaker(const SpeciesInfo& species) const
{
    return {nickname(species.id).value_or(species.name), species.name, species.element, species.family,
            species.blurb};
}

std::string CompanionAI::systemPrompt(const SpeciesInfo& species, const Bond& bond, const Day& day) const
{
    const std::string user = userName().value_or(day.userName.value_or("your human"));
    return CompanionText::systemPrompt(speaker(species), user, bond, day, host_.hour ? host_.hour() : 12);
}

void CompanionAI::call(const std::string& key, const std::string& system, const json& messages,
                       std::function<void(MessagesApi::CallResult)> done)
{
    const MessagesApi::Request request = MessagesApi::build(endpoint(), key, system, messages);
    if (!host_.net) {
        later([done = std::move(done)] { done(MessagesApi::read({"no network", 0, std::nullopt})); });
        return;
    }
    host_.net->post(request, [done = std::move(done)](const MessagesApi::Answer& answer) {
        done(MessagesApi::read(answer));
    });
}

void CompanionAI::reply(const std::string& rawText, const SpeciesInfo& species, const Bond& bond, const Day& day,
                        ReplyDone done)
{
    const std::string text = ControlWire::firstCharacters(rawText, messageLimit);
    const std::string id = species.id;
    const double pick = host_.random ? host_.random() : 0;
    remember(id, {"user", text, host_.now ? host_.now() : 0});

    const std::weak_ptr<bool> alive = alive_;
    auto deliver = [this, alive, id, done](const std::string& answer, const std::optional<std::string>& action) {
        if (alive.expired() || !*alive.lock())
            return;
        remember(id, {"tuftkin", answer, host_.now ? host_.now() : 0});
        answers_[id] += 1;
        if (done)
            done(answer, action);
    };
    const CompanionText::Speaker who = speaker(species);
    const auto k = key();
    if (!k) {
        const auto canned = CompanionText::builtInReply(text, who, day, pick);
        later([deliver, canned] { deliver(canned.text, canned.action); });
        return;
    }
    const json messages = CompanionText::messageWindow(history(id), text);
    call(*k, systemPrompt(species, bond, day), messages,
         [this, alive, deliver, text, who, day, pick](const MessagesApi::CallResult& result) {
             if (alive.expired() || !*alive.lock())
                 return;
             if (result.ok) {
                 const auto parsed = CompanionText::parseAction(result.text);
                 deliver(parsed.text, parsed.action);
                 return;
             }
             lastProblem_ = result.text;
             const auto canned = CompanionText::builtInReply(text, who, day, pick);
             deliver(canned.text, canned.action);
         });
}

void CompanionAI::moment(const std::string& kind, const SpeciesInfo& species, const Bond& bond, const Day& day,
                         std::function<void(const std::string&)> done)
{
    const std::string fallback = CompanionText::builtInMoment(kind, day, host_.random ? host_.random() : 0);
    const auto cut = [](const std::string& line) { return ControlWire::firstCharacters(line, 140); };
    // A greeting is not the user asking for the chat: it uses a key already
    // known and never wakes the keyring.
    const auto k = key(false);
    if (!k) {
        later([done, line = cut(fallback)] { done(line); });
        return;
    }
    const std::string system = systemPrompt(species, bond, day) +
                               "\nThis is a speech bubble on the desktop: at most 110 characters, no action tag.";
    const json messages = json::array({{{"role", "user"}, {"content", CompanionText::momentAsk(kind)}}});
    const std::weak_ptr<bool> alive = alive_;
    call(*k, system, messages, [alive, done, fallback, cut](const MessagesApi::CallResult& result) {
        if (alive.expired() || !*alive.lock())
            return;
        done(cut(result.ok ? CompanionText::parseAction(result.text).text : fallback));
    });
}
