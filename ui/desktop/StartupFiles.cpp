#include "desktop/StartupFiles.h"

#include "text/DisplayText.h"

#include <QByteArray>

#include <string_view>
#include <vector>

namespace {

// "file:///a/b", "file://localhost/a/b" and "file:/a/b" name the local "/a/b".
bool LocalFileUrlPath(const std::string& Argument, std::string& Path) {
    if (Argument.rfind("file:", 0) != 0)
        return false;
    std::string Rest = Argument.substr(5);
    if (Rest.rfind("//", 0) == 0) {
        const auto Slash = Rest.find('/', 2);
        const std::string Host = Rest.substr(2, Slash == std::string::npos ? Slash : Slash - 2);
        if (!Host.empty() && Host != "localhost")
            return false;
        Rest = Slash == std::string::npos ? "/" : Rest.substr(Slash);
    }
    const QByteArray Encoded(Rest.data(), static_cast<qsizetype>(Rest.size()));
    Path = QByteArray::fromPercentEncoding(Encoded).toStdString();
    return true;
}

// Path without its "." and empty parts, and, for a relative Argument, with
// each leading ".." taking away a part of WorkingDirectory: that folder is
// the process's own, with no link in it, so going up it by name is going up
// it on disk. A ".." after a part the argument names is kept, since that
// part may be a link. The list, and the record of a batch, then name each
// file by one plain path.
std::string Plain(const std::string& WorkingDirectory, const std::string& Argument) {
    std::vector<std::string> Parts;
    std::size_t Ours = 0; // the parts taken from WorkingDirectory
    auto Add = [&](std::string_view Path, bool Own) {
        for (std::size_t Start = 0; Start <= Path.size();) {
            std::size_t End = Path.find('/', Start);
            if (End == std::string_view::npos)
                End = Path.size();
            const std::string_view Part = Path.substr(Start, End - Start);
            Start = End + 1;
            // "/.." is "/" itself.
            if (Part.empty() || Part == "." || (Part == ".." && Parts.empty()))
                continue;
            if (Part == ".." && !Own && Ours > 0 && Parts.size() == Ours) {
                Parts.pop_back();
                --Ours;
                continue;
            }
            Parts.emplace_back(Part);
            Ours += Own;
        }
    };
    if (Argument.front() != '/')
        Add(WorkingDirectory, true);
    Add(Argument, false);
    std::string Path;
    for (const std::string& Part : Parts)
        Path += "/" + Part;
    return Path.empty() ? "/" : Path;
}

} // namespace

QStringList StartupFiles(const std::vector<std::string>& Arguments,
                         const std::string& WorkingDirectory) {
    QStringList Files;
    for (const std::string& Argument : Arguments) {
        if (Argument.empty())
            continue;
        std::string Path;
        if (!LocalFileUrlPath(Argument, Path)) {
            if (Argument.find("://") != std::string::npos)
                continue; // a remote URL: nothing on this disk to open
            Path = Argument;
        }
        if (!Path.empty())
            Files << PathToQString(Plain(WorkingDirectory, Path));
    }
    return Files;
}
