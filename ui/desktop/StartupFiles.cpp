#include "desktop/StartupFiles.h"

#include "text/DisplayText.h"

#include <QByteArray>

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
        if (Path.front() != '/')
            Path = WorkingDirectory + (WorkingDirectory.ends_with('/') ? "" : "/") + Path;
        Files << PathToQString(Path);
    }
    return Files;
}
