#include "Link/TerrariumNote.h"
#include "Engine/EnumTexts.h"
#include "Office/OfficeText.h"
#include "Office/OfficeTextRules.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr EnumTexts<TerrariumStatus::State, 3> stateTexts({{TerrariumStatus::State::thinking, "thinking"},
                                                          {TerrariumStatus::State::waiting, "waiting"},
                                                          {TerrariumStatus::State::done, "done"}});
}  // namespace

std::string_view rawValue(TerrariumStatus::State state) { return stateTexts.text(state); }
std::optional<TerrariumStatus::State> parseTerrariumState(std::string_view text) { return stateTexts.parse(text); }

namespace {

std::optional<TerrariumStatus::State> stateOf(const nlohmann::json& value)
{
    return value.is_string() ? parseTerrariumState(value.get_ref<const std::string&>()) : std::nullopt;
}

bool isListOfObjects(const nlohmann::json& value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const auto& e) { return e.is_object(); });
}

const nlohmann::json& member(const nlohmann::json& object, const char* key)
{
    static const nlohmann::json none;
    const auto at = object.find(key);
    return at == object.end() ? none : *at;
}

}  // namespace

nlohmann::json TerrariumStatus::json() const
{
    auto sessionList = nlohmann::json::array();
    for (const auto& s : sessions)
        sessionList.push_back({{"id", s.id}, {"project", s.project}, {"state", rawValue(s.state)}});
    auto eventList = nlohmann::json::array();
    for (const auto& e : recent)
        // std::round takes halves away from zero.
        eventList.push_back({{"project", e.project}, {"state", rawValue(e.state)}, {"at", std::round(e.at * 10) / 10}});
    return {{"type", type}, {"sessions", sessionList}, {"recent", eventList}};
}

std::optional<TerrariumStatus> TerrariumStatus::fromJSON(const nlohmann::json& note)
{
    if (!note.is_object())
        return std::nullopt;
    const auto& type = member(note, "type");
    const auto& sessionList = member(note, "sessions");
    const auto& eventList = member(note, "recent");
    if (!type.is_string() || type.get_ref<const std::string&>() != "status" || !isListOfObjects(sessionList) ||
        !isListOfObjects(eventList))
        return std::nullopt;
    TerrariumStatus out;
    for (const auto& s : sessionList) {
        const auto& id = member(s, "id");
        const auto& project = member(s, "project");
        const auto state = stateOf(member(s, "state"));
        if (id.is_string() && project.is_string() && state)
            out.sessions.push_back({id.get<std::string>(), project.get<std::string>(), *state});
    }
    for (const auto& e : eventList) {
        const auto& project = member(e, "project");
        const auto state = stateOf(member(e, "state"));
        if (!project.is_string() || !state)
            continue;
        const auto& at = member(e, "at");
        out.recent.push_back({project.get<std::string>(), *state, at.is_number() ? at.get<double>() : 0.0});
    }
    return out;
}

void to_json(nlohmann::json& out, const TerrariumStatus::Session& session)
{
    out = {{"id", session.id}, {"project", session.project}, {"state", rawValue(session.state)}};
}

void from_json(const nlohmann::json& in, TerrariumStatus::Session& session)
{
    const auto state = parseTerrariumState(in.at("state").get<std::string>());
    if (!state)
        throw nlohmann::json::other_error::create(501, "not a session state", &in);
    session = {in.at("id").get<std::string>(), in.at("project").get<std::string>(), *state};
}

void to_json(nlohmann::json& out, const TerrariumStatus::Event& event)
{
    out = {{"project", event.project}, {"state", rawValue(event.state)}, {"at", event.at}};
}

void from_json(const nlohmann::json& in, TerrariumStatus::Event& event)
{
    const auto state = parseTerrariumState(in.at("state").get<std::string>());
    if (!state)
        throw nlohmann::json::other_error::create(501, "not a session state", &in);
    event = {in.at("project").get<std::string>(), *state, in.at("at").get<double>()};
}

void to_json(nlohmann::json& out, const TerrariumStatus& status)
{
    out = {{"type", status.type}, {"sessions", status.sessions}, {"recent", status.recent}};
}

void from_json(const nlohmann::json& in, TerrariumStatus& status)
{
    status.type = in.at("type").get<std::string>();
    status.sessions = in.at("sessions").get<std::vector<TerrariumStatus::Session>>();
    status.recent = in.at("recent").get<std::vector<TerrariumStatus::Event>>();
}

bool TerrariumBoard::record(const std::string& session, const std::string& project,
                            std::optional<TerrariumStatus::State> state, double at)
{
    if (const std::string key = aliasKey(project); !aliases.contains(key)) {
        std::int64_t largest = 0;
        for (const auto& [name, number] : aliases)
            largest = std::max(largest, number);
        aliases[key] = largest + 1;
        // Every project ever seen would otherwise stay in the settings for
        // good; the ones seen first go, unless a live session names them.
        while (aliases.size() > aliasesMax) {
            auto oldest = aliases.end();
            for (auto it = aliases.begin(); it != aliases.end(); ++it) {
                const bool live = std::any_of(this->live.begin(), this->live.end(), [&](const auto& entry) {
                    return aliasKey(entry.second.project) == it->first;
                });
                if (!live && it->first != key && (oldest == aliases.end() || it->second < oldest->second))
                    oldest = it;
            }
            if (oldest == aliases.end())
                break;
            aliases.erase(oldest);
        }
    }
    const auto found = live.find(session);
    if (!state) {
        if (found == live.end())
            return false;
        live.erase(found);
        std::erase(order, session);
        return true;
    }
    if (found != live.end() && found->second.state == *state && found->second.project == project)
        return false;
    std::string shortID;
    if (found == live.end()) {
        ++nextID;
        order.push_back(session);
        shortID = "s" + std::to_string(nextID);
    } else {
        shortID = found->second.id;
    }
    live[session] = Live{shortID, project, *state, at};
    recent.push_back({project, *state, at});
    if (recent.size() > static_cast<std::size_t>(recentMax))
        recent.erase(recent.begin(), recent.end() - recentMax);
    return true;
}

bool TerrariumBoard::prune(double now)
{
    std::vector<std::string> gone;
    for (const auto& [session, entry] : live)
        if (entry.state == TerrariumStatus::State::done && now - entry.since > doneLinger)
            gone.push_back(session);
    for (const auto& session : gone) {
        live.erase(session);
        std::erase(order, session);
    }
    return !gone.empty();
}

std::string TerrariumBoard::name(const std::string& project, bool showNames, const OfficeText& text) const
{
    if (showNames)
        return OfficeTextRules::firstCharacters(text, project, 32);
    const auto alias = aliases.find(aliasKey(project));
    return "Project " + std::to_string(alias == aliases.end() ? 1 : alias->second);
}

std::string TerrariumBoard::aliasKey(const std::string& project)
{
    if (project.size() <= aliasNameMax)
        return project;
    std::size_t end = aliasNameMax;
    // Cut before a character, never inside one.
    while (end > 0 && (static_cast<unsigned char>(project[end]) & 0xC0) == 0x80)
        --end;
    return project.substr(0, end);
}

TerrariumStatus TerrariumBoard::snapshot(bool showNames, const OfficeText& text) const
{
    std::vector<TerrariumStatus::Session> sessions;
    for (const auto& session : order)
        if (const auto entry = live.find(session); entry != live.end())
            sessions.push_back({entry->second.id, name(entry->second.project, showNames, text), entry->second.state});
    std::vector<TerrariumStatus::Event> events;
    for (const auto& e : recent)
        events.push_back({name(e.project, showNames, text), e.state, e.at});
    return {std::move(sessions), std::move(events)};
}
