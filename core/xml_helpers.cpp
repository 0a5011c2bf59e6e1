#include "core/xml_helpers.h"

#include "core/errors.h"
#include "core/log.h"
#include "core/text_helpers.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <fmt/format.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace apx {

std::string gf_attributeAsString(const pugi::xml_node& node, const std::string& name)
{
    return node.attribute(name.c_str()).as_string();
}

double gf_attributeAsDouble(const pugi::xml_node& node, const std::string& name)
{
    std::string_view text = node.attribute(name.c_str()).as_string();
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double number = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), number).ec != std::errc())
        return 0;
    return number;
}

bool gf_attributeAsBool(const pugi::xml_node& node, const std::string& name)
{
    return node.attribute(name.c_str()).as_bool();
}

namespace {

// A file descriptor closed when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A name beside the target that no other save uses at the same time.
fs::path temporaryPathFor(const fs::path& path)
{
    static std::atomic<uint64_t> counter{0};
    return fs::path(fmt::format("{}.tmp{}-{}", path.string(), ::getpid(), counter.fetch_add(1)));
}

// A new file keeps the permissions of the file it replaces.
void keepMode(int fd, const fs::path& path)
{
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
}

} // namespace

bool gf_writeXmlFile(const pugi::xml_document& document, const fs::path& path)
{
    return gf_writeXmlText(gf_xmlText(document), path);
}

std::string gf_xmlText(const pugi::xml_document& document)
{
    std::ostringstream text;
    document.save(text);
    return std::move(text).str();
}

namespace {

bool lf_isEscapedInAttribute(unsigned char byte) { return byte < 32 || byte == '&' || byte == '<' || byte == '"'; }

void lf_appendEscape(std::string& text, unsigned char byte)
{
    switch (byte) {
    case '&':
        text += "&amp;";
        break;
    case '<':
        text += "&lt;";
        break;
    case '"':
        text += "&quot;";
        break;
    default:
        text += "&#";
        text += static_cast<char>('0' + byte / 10);
        text += static_cast<char>('0' + byte % 10);
        text += ';';
    }
}

} // namespace

void gf_appendXmlAttribute(std::string& text, std::string_view name, const std::string& value)
{
    text += name;
    text += "=\"";
    const char* run = value.c_str();
    for (const char* c = run;; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte != 0 && !lf_isEscapedInAttribute(byte))
            continue;
        text.append(run, c);
        if (byte == 0)
            break;
        lf_appendEscape(text, byte);
        run = c + 1;
    }
    text += '"';
}

bool gf_writeXmlText(const std::string& text, const fs::path& path)
{
    const fs::path temporary = temporaryPathFor(path);
    FileHandle file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return false;
    keepMode(file.get(), path);
    const bool written = writeAll(file.get(), text) && ::fsync(file.get()) == 0;
    if (!file.close() || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool gf_saveXml(const pugi::xml_document& document, const fs::path& path)
{
    return gf_saveXmlText(gf_xmlText(document), path);
}

bool gf_saveXmlText(const std::string& text, const fs::path& path)
{
    if (gf_writeXmlText(text, path)) {
        gf_logText(fmt::format("\"{}\" saved", path.string()));
        return true;
    }
    gf_logText(fmt::format("could not save to \"{}\"", path.string()));
    return false;
}

void gf_readXmlSection(const pugi::xml_document& document, const std::string& section, std::set<std::string>& set,
                       const std::string& element, const std::string& attribute)
{
    const pugi::xml_node top = document.child(section.c_str());
    for (pugi::xml_node node = top.child(element.c_str()); node; node = node.next_sibling(element.c_str()))
        for (std::string& item : gf_commaListToVector(gf_attributeAsString(node, attribute)))
            set.insert(std::move(item));
    if (set.empty())
        throw UserErrorException(61, fmt::format("In an xml file section {} {} {} is empty ", section, element,
                                                 attribute));
}

} // namespace apx
