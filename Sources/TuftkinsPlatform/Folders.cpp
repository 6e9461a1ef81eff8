#include "Folders.h"

#include <cstdlib>

namespace {

std::optional<std::filesystem::path> base(const std::function<const char*(const char*)>& env, const char* variable,
                                          const char* underHome)
{
    if (const char* v = env(variable); v && *v == '/')
        return std::filesystem::path(v);
    if (const char* home = env("HOME"); home && *home)
        return std::filesystem::path(home) / underHome;
    return std::nullopt;
}

}  // namespace

std::optional<Folders> Folders::from(const std::function<const char*(const char*)>& env)
{
    auto config = base(env, "XDG_CONFIG_HOME", ".config");
    auto data = base(env, "XDG_DATA_HOME", ".local/share");
    if (!config || !data)
        return std::nullopt;
    return Folders{*config, *data};
}

std::optional<Folders> Folders::fromEnvironment()
{
    return from([](const char* name) { return std::getenv(name); });
}
