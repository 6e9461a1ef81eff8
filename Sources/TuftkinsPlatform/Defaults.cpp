#include "Defaults.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string errorText(int err)
{
    return std::strerror(err);
}

// Writes all of `text` to `path` and makes it durable before returning. The
// file is the user's alone from the start: it holds the chat history.
bool writeDurably(const fs::path& path, const std::string& text, int& err)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        err = errno;
        return false;
    }
    // A file left by an older version may be wider; the rename carries the mode.
    ::fchmod(fd, 0600);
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

std::optional<std::string> readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process that wrote a temporary file "<name>.tmp-<pid>" is gone.
bool writerIsGone(std::string_view pidText)
{
    if (pidText.empty() || pidText.size() > 9 ||
        !std::all_of(pidText.begin(), pidText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(pidText)));
    if (pid <= 0 || pid == ::getpid())
        return false;
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

Defaults::Defaults(fs::path file, LogSink log, std::int64_t now)
    : file_(std::move(file)), log_(std::move(log)), writeFile_(writeDurably)
{
    removeStaleTemporaries();
    const std::optional<std::string> text = readWhole(*file_);
    if (!text)
        return;  // no settings yet
    // Files written before the store kept to the user alone.
    ::chmod(file_->c_str(), 0600);
    std::string problem;
    try {
        nlohmann::json parsed = nlohmann::json::parse(*text);
        if (parsed.is_object()) {
            values_ = std::move(parsed);
            // What was read cleanly is what a damaged file is restored from.
            int err = 0;
            if (!writeWhole(lastGoodFile(*file_), *text, err) && log_)
                log_("Tuftkins: could not keep a copy of the settings: " + errorText(err));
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
    const fs::path path = *file_;
    if (ec) {
        file_.reset();  // never write over a file we could not keep
        // Nothing of this run can be saved: said where failed saves are.
        saveProblem_ = "the damaged settings file could not be moved aside (" + ec.message() + ")";
    }
    restoreLastGood(path);
}

fs::path Defaults::lastGoodFile(const fs::path& file)
{
    fs::path copy = file;
    copy += ".last-good";
    return copy;
}

void Defaults::restoreLastGood(const fs::path& file)
{
    const fs::path copy = lastGoodFile(file);
    const std::optional<std::string> text = readWhole(copy);
    if (!text)
        return;
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_object()) {
        if (log_)
            log_("Tuftkins: the last good copy of the settings, " + copy.string() + ", is unreadable too");
        return;
    }
    values_ = std::move(parsed);
    restoredFrom_ = copy;
    if (log_)
        log_("Tuftkins: started from the last good copy of the settings, " + copy.string());
    // The file is whole again at once, before anything else can go wrong.
    write();
}

void Defaults::removeStaleTemporaries() const
{
    // A save cut short by a crash leaves its temporary file behind; nothing
    // else would ever remove it.
    const std::string prefixes[] = {file_->filename().string() + ".tmp-",
                                    lastGoodFile(*file_).filename().string() + ".tmp-"};
    std::error_code ec;
    for (fs::directory_iterator it(file_->parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        for (const std::string& prefix : prefixes)
            if (name.starts_with(prefix) && writerIsGone(std::string_view(name).substr(prefix.size()))) {
                std::error_code ignored;
                fs::remove(it->path(), ignored);
            }
    }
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
    // While saves fail, asking again is a reason to try again.
    if (changed || saveProblem_)
        this->changed();
}

void Defaults::remove(const std::string& key)
{
    if (values_.erase(key) > 0)
        changed();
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

void Defaults::changed()
{
    if (deferred_)
        unwritten_ = true;
    else
        write();
}

bool Defaults::writeWhole(const fs::path& target, const std::string& text, int& err)
{
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(::getpid());
    if (!writeFile_(temp, text, err) || ::rename(temp.c_str(), target.c_str()) != 0) {
        if (err == 0)
            err = errno;
        ::unlink(temp.c_str());
        return false;
    }
    // The second fsync: the rename lives in the folder's entries, and until
    // the folder is flushed a crash may bring back the old file.
    const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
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
    int err = 0;
    if (!writeWhole(*file_, text, err)) {
        // The change waits in memory; the next change or flush tries again.
        unwritten_ = true;
        ++failedWrites_;
        const bool first = !saveProblem_;
        saveProblem_ = errorText(err);
        // Once per run of failures: a full disk would fill the log too.
        if (first && log_)
            log_("Tuftkins: could not save settings to " + file_->string() + ": " + *saveProblem_ + "; will try again");
        return;
    }
    // The whole store went out, so whatever was set soon went with it.
    unwritten_ = false;
    ++writes_;
    if (saveProblem_) {
        saveProblem_.reset();
        if (log_)
            log_("Tuftkins: settings saved again to " + file_->string());
    }
}
