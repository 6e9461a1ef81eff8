#include "Defaults.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// Nothing at all is at `path`: no entry, and no link or folder on the way
// that leads nowhere (a volume not mounted yet).
bool nothingThere(const fs::path& path)
{
    struct stat st {};
    for (fs::path p = path; !p.empty(); p = p.parent_path()) {
        if (::lstat(p.c_str(), &st) == 0)
            return p != path && ::stat(p.c_str(), &st) == 0;
        if ((errno != ENOENT && errno != ENOTDIR) || p == p.parent_path())
            return false;
    }
    return true;
}

// The whole store file; none with `err` 0 when there is no file, none with
// the errno value when one is there but cannot be read.
std::optional<std::string> readStore(const fs::path& path, int& err)
{
    err = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        if ((openError != ENOENT && openError != ENOTDIR) || !nothingThere(path))
            err = openError;
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            ::close(fd);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// Where a link at `path` leads, following link after link; `path` itself when
// it is no link. A store kept as a link (into a dotfiles folder) stays one.
fs::path throughLinks(fs::path path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec)
            break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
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
    const fs::path target = throughLinks(*file_);
    removeStaleTemporaries(target);
    if (target.parent_path() != file_->parent_path())
        removeStaleTemporaries(*file_);
    int err = 0;
    const std::optional<std::string> text = readStore(*file_, err);
    if (!text) {
        if (err != 0)
            cannotRead(err);
        return;  // else no settings yet
    }
    // Files written before the store kept to the user alone.
    ::chmod(target.c_str(), 0600);
    std::string problem;
    try {
        nlohmann::json parsed = nlohmann::json::parse(*text);
        if (parsed.is_object()) {
            values_ = std::move(parsed);
            // What was read cleanly is what a damaged file is restored from.
            if (!writeWhole(lastGoodFile(*file_), *text, err) && log_)
                log_("Tuftkins: could not keep a copy of the settings: " + errorText(err));
            return;
        }
        problem = "not a JSON object";
    } catch (const nlohmann::json::exception& e) {
        problem = e.what();
    }
    // Keep what the user had: a later write must not replace it silently.
    // A link stays a link: what it leads to is moved aside and made anew.
    fs::path aside = target;
    aside += ".bad-" + std::to_string(now);
    std::error_code ec;
    fs::rename(target, aside, ec);
    if (log_) {
        if (ec)
            log_("Tuftkins: settings file " + file_->string() + " is unreadable (" + problem +
                 ") and could not be moved aside: " + ec.message());
        else
            log_("Tuftkins: settings file " + file_->string() + " is unreadable (" + problem + "); moved it to " +
                 aside.string());
    }
    if (ec)
        // Never write over a file we could not keep.
        stopSaving("the damaged settings file could not be moved aside (" + ec.message() + ")");
    if (loadLastGood()) {
        restoredFrom_ = lastGoodFile(*file_);
        if (log_)
            log_("Tuftkins: started from the last good copy of the settings, " + restoredFrom_->string());
        // The file is whole again at once, before anything else can go wrong.
        write();
    }
}

void Defaults::cannotRead(int err)
{
    // A file that is there but cannot be read now (mode 000, owned by root
    // after a sudo, on a volume not mounted yet) still holds the user's
    // world: neither it nor its last good copy is written over this run.
    stopSaving("the settings file cannot be read: " + errorText(err));
    const bool fromCopy = loadLastGood();
    if (log_)
        log_("Tuftkins: cannot read the settings file " + file_->string() + " (" + errorText(err) +
             "); it is left as it is and nothing is saved until Tuftkins starts with it readable; running from " +
             (fromCopy ? "its last good copy, " + lastGoodFile(*file_).string() : std::string("fresh settings")));
}

void Defaults::stopSaving(std::string why)
{
    stopped_ = true;
    // Said where failed saves are: on the menu and in the status.
    saveProblem_ = std::move(why);
}

fs::path Defaults::lastGoodFile(const fs::path& file)
{
    fs::path copy = file;
    copy += ".last-good";
    return copy;
}

bool Defaults::loadLastGood()
{
    const fs::path copy = lastGoodFile(*file_);
    int err = 0;
    const std::optional<std::string> text = readStore(copy, err);
    if (!text)
        return false;
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
    if (!parsed.is_object()) {
        if (log_)
            log_("Tuftkins: the last good copy of the settings, " + copy.string() + ", is unreadable too");
        return false;
    }
    values_ = std::move(parsed);
    return true;
}

void Defaults::removeStaleTemporaries(const fs::path& file) const
{
    // A save cut short by a crash leaves its temporary file behind; nothing
    // else would ever remove it.
    const std::string prefixes[] = {file.filename().string() + ".tmp-",
                                    lastGoodFile(file).filename().string() + ".tmp-"};
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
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
        noteUnsaved(key);
    }
    // While saves fail, asking again is a reason to try again.
    if (changed || saveProblem_)
        this->changed();
}

void Defaults::remove(const std::string& key)
{
    if (values_.erase(key) > 0) {
        noteUnsaved(key);
        changed();
    }
}

void Defaults::setDrifting(const std::string& key, nlohmann::json value)
{
    auto it = values_.find(key);
    if (it != values_.end() && *it == value)
        return;
    values_[key] = std::move(value);
    noteUnsaved(key);
    if (file_)
        drifted_ = true;
}

void Defaults::noteUnsaved(const std::string& key)
{
    if (file_)
        unsaved_.insert(key);
}

void Defaults::flush()
{
    if (unwritten_)
        write();
}

void Defaults::flushAll()
{
    if (unwritten_ || drifted_)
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
        drifted_ = false;
        return;
    }
    if (stopped_) {
        unwritten_ = true;  // and stays so: nothing of this run reaches the file
        return;
    }
    std::string text;
    try {
        // Compact: indenting made a year's store half as large again, and
        // every write is of the whole file.
        text = values_.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const nlohmann::json::exception& e) {
        ++failedWrites_;
        if (log_)
            log_(std::string("Tuftkins: could not save settings: ") + e.what());
        return;
    }
    text += '\n';
    const fs::path target = throughLinks(*file_);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    int err = 0;
    if (!writeWhole(target, text, err)) {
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
    drifted_ = false;
    unsaved_.clear();
    ++writes_;
    bytesWritten_ += static_cast<std::int64_t>(text.size());
    if (saveProblem_) {
        saveProblem_.reset();
        if (log_)
            log_("Tuftkins: settings saved again to " + file_->string());
    }
}
