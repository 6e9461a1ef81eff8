#include "Defaults.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string errorText(int err)
{
    return std::strerror(err);
}

// Writes all of `text` to `path` and makes it durable before returning.
bool writeDurably(const fs::path& path, const std::string& text, int& err)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        err = errno;
        return false;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        err = errno;
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        err = errno;
        return false;
    }
    return true;
}

}  // namespace

Defaults::Defaults(fs::path file, LogSink log, std::int64_t now) : file_(std::move(file)), log_(std::move(log))
{
    std::ifstream in(*file_, std::ios::binary);
    if (!in)
        return;  // no settings yet
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string problem;
    try {
        nlohmann::json parsed = nlohmann::json::parse(text.str());
        if (parsed.is_object()) {
            values_ = std::move(parsed);
            return;
        }
        problem = "not a JSON object";
    } catch (const nlohmann::json::exception& e) {
        problem = e.what();
    }
    // Keep what the user had: a later write must not replace it silently.
    fs::path aside = *file_;
    aside += ".bad-" + std::to_string(now);
    std::error_code ec;
    fs::rename(*file_, aside, ec);
    if (log_) {
        if (ec)
            log_("Tuftkins: settings file " + file_->string() + " is unreadable (" + problem +
                 ") and could not be moved aside: " + ec.message());
        else
            log_("Tuftkins: settings file " + file_->string() + " is unreadable (" + problem + "); moved it to " +
                 aside.string());
    }
    if (ec)
        file_.reset();  // never write over a file we could not keep
}

const nlohmann::json* Defaults::find(std::string_view key) const
{
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

std::optional<double> Defaults::number(std::string_view key) const
{
    const auto* v = find(key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<std::int64_t> Defaults::integer(std::string_view key) const
{
    const auto* v = find(key);
    if (!v)
        return std::nullopt;
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<std::int64_t>();
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::string> Defaults::string(std::string_view key) const
{
    const auto* v = find(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> Defaults::boolean(std::string_view key) const
{
    const auto* v = find(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<std::vector<std::string>> Defaults::strings(std::string_view key) const
{
    const auto* v = find(key);
    if (!v || !v->is_array())
        return std::nullopt;
    std::vector<std::string> out;
    out.reserve(v->size());
    // One entry of another type costs only itself: the lists kept here (the
    // roster, the away lists) are rewritten from what was read.
    for (const auto& e : *v)
        if (e.is_string())
            out.push_back(e.get<std::string>());
    return out;
}

void Defaults::set(const std::string& key, nlohmann::json value)
{
    set({{key, std::move(value)}});
}

void Defaults::set(std::vector<std::pair<std::string, nlohmann::json>> values)
{
    bool changed = false;
    for (auto& [key, value] : values) {
        auto it = values_.find(key);
        if (it != values_.end() && *it == value)
            continue;
        values_[key] = std::move(value);
        changed = true;
    }
    if (changed)
        write();
}

void Defaults::remove(const std::string& key)
{
    if (values_.erase(key) > 0)
        write();
}

void Defaults::setSoon(const std::string& key, nlohmann::json value)
{
    auto it = values_.find(key);
    if (it != values_.end() && *it == value)
        return;
    values_[key] = std::move(value);
    unwritten_ = true;
}

void Defaults::flush()
{
    if (unwritten_)
        write();
}

void Defaults::write()
{
    if (!file_) {
        unwritten_ = false;
        return;
    }
    std::string text;
    try {
        text = values_.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
    } catch (const nlohmann::json::exception& e) {
        ++failedWrites_;
        if (log_)
            log_(std::string("Tuftkins: could not save settings: ") + e.what());
        return;
    }
    text += '\n';
    std::error_code ec;
    fs::create_directories(file_->parent_path(), ec);
    fs::path temp = *file_;
    temp += ".tmp-" + std::to_string(::getpid());
    int err = 0;
    if (!writeDurably(temp, text, err) || ::rename(temp.c_str(), file_->c_str()) != 0) {
        if (err == 0)
            err = errno;
        ::unlink(temp.c_str());
        ++failedWrites_;
        if (log_)
            log_("Tuftkins: could not save settings to " + file_->string() + ": " + errorText(err));
        return;
    }
    // The whole store went out, so whatever was set soon went with it; after
    // a failed write it waits for the next one.
    unwritten_ = false;
    ++writes_;
    // The second fsync: the rename lives in the folder's entries, and until
    // the folder is flushed a crash may bring back the old file.
    const int dir = ::open(file_->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
