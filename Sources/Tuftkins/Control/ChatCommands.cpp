// The chat page's commands. The page sends the user's words as the request
// body ("_body"), and the species it chats with as "name".

#include "Care/CompanionText.h"
#include "Control/CommandFamilies.h"
#include "Control/ControlHost.h"
#include "Engine/World.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <algorithm>
#include <cctype>

namespace ControlCommands {

namespace {

constexpr std::size_t chatMessageLimit = 800;

std::optional<std::string> chatTrimmedBody(const ControlQuery& query)
{
    const auto body = ControlParams::text(query, "_body");
    if (!body)
        return std::nullopt;
    return CompanionText::trim(*body);
}

ControlReply chatOk() { return {200, R"({"ok":true})"}; }

}  // namespace

ControlReply phone(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    if (!host.canPairPhone())
        return notBuilt();
    if (path == "phone/pair") {
        std::string body = R"({"ok":true,"url":)";
        ControlJson::appendQuoted(body, host.pairPhone());
        return {200, body + "}"};
    }
    if (!host.phonePaired())
        return failure(409, "not paired: run tuftkin pair first");
    std::string name = ControlParams::decodedText(query, "name").value_or("");
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto& creatures = host.world().creatures;
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    auto match = std::find_if(creatures.begin(), creatures.end(), [&](const auto& c) {
        return c->species.id == name || lower(c->species.name) == name;
    });
    if (match == creatures.end() && name.empty())
        match = creatures.begin();
    if (match == creatures.end())
        return failure(404, "no Tuftkin by that name is out");
    host.sendToPhone((*match)->id);
    return chatOk();
}

ControlReply chat(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    if (path.starts_with("phone/"))
        return phone(host, path, query);
    const auto name = ControlParams::decodedText(query, "name");
    if (path == "chat/state")
        return {200, host.chatState(name)};
    if (path == "chat/send") {
        const auto target = host.chatTarget(name);
        const auto text = chatTrimmedBody(query);
        if (!target || !text || text->empty())
            return failure(400, "say something");
        host.sendChat(ControlWire::firstCharacters(*text, chatMessageLimit), target->creatureID);
        return {202, R"({"ok":true,"pending":true})"};
    }
    if (path == "chat/key") {
        // A request without a key never removes the stored one by accident
        // (a link or a page posting an empty body): removing is asked for by name.
        const auto key = chatTrimmedBody(query);
        bool hasKey = false;
        if (key && !key->empty() && ControlParams::flag(query, "file")) {
            // Without a keyring the user may keep the key in a file of their own.
            const auto kept = host.keepChatKeyInFile(*key);
            if (!kept)
                return failure(500, "the key file could not be written; the key is kept until Tuftkins quits");
            hasKey = *kept;
        } else if (key && !key->empty())
            hasKey = host.setChatKey(*key);
        else if (ControlParams::flag(query, "remove"))
            hasKey = host.setChatKey(std::nullopt);
        else
            return failure(400, "no key given (to remove the stored key, send remove=1)");
        return {200, hasKey ? R"({"ok":true,"ai":true})" : R"({"ok":true,"ai":false})"};
    }
    if (path == "chat/nick") {
        const auto target = host.chatTarget(name);
        if (!target)
            return failure(404, "no Tuftkin by that name is out");
        host.setChatNickname(target->speciesID, ControlParams::text(query, "_body"));
        return chatOk();
    }
    if (path == "chat/me") {
        const auto me = chatTrimmedBody(query);
        host.setChatUserName(me && !me->empty() ? me : std::nullopt);
        return chatOk();
    }
    if (path == "chat/forget") {
        if (const auto target = host.chatTarget(name))
            host.forgetChat(target->speciesID);
        return chatOk();
    }
    return notBuilt();
}

}  // namespace ControlCommands
