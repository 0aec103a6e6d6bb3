/*
 * Builds the exception thrown for failed file operations. Template picks a German message pattern
 * for each FileCause, and CauseText puts the path into its %1 slot. The constructor hands that
 * text to std::runtime_error, so what() already carries the finished message. CauseFromErrno folds
 * POSIX errno values into the smaller set of causes, and Throw joins the two for callers that hold
 * only errno.
 */
#include "platform/CFileError.h"

#include <cerrno>



namespace {

const char* Template(FileCause cause) {
    switch (cause) {
    case FileCause::none:
        return "Kein Fehler aufgetreten.";
    case FileCause::genericException:
        return "Unbekannter Fehler beim Zugriff auf %1.";
    case FileCause::fileNotFound:
        return "%1 wurde nicht gefunden.";
    case FileCause::badPath:
        return "%1 enthält eine falsche Pfadangabe.";
    case FileCause::tooManyOpenFiles:
        return "%1 konnte nicht geöffnet werden, da zu viele Dateien geöffnet sind.";
    case FileCause::accessDenied:
        return "Zugriff auf %1 wurde verweigert.";
    case FileCause::invalidFile:
        return "%1 wurde ein falsches Dateihandle zugeordnet.";
    case FileCause::removeCurrentDir:
        return "Das Verzeichnis %1 konnte nicht entfernt werden, da es das aktuelle Verzeichnis "
               "ist. ";
    case FileCause::directoryFull:
        return "%1 konnte nicht erstellt werden, da das Verzeichnis voll ist.";
    case FileCause::badSeek:
        return "Positionierungsfehler auf %1.";
    case FileCause::hardIO:
        return "Hardware-E/A-Fehler beim Zugriff auf %1.";
    case FileCause::sharingViolation:
        return "Freigabeverletzung beim Zugriff auf %1.";
    case FileCause::lockViolation:
        return "Sperrverletzung beim Zugriff auf %1.";
    case FileCause::diskFull:
        return "Beim Zugriff auf %1 wurde ein voller Datenträger gemeldet.";
    case FileCause::endOfFile:
        return "Es wurde versucht, auf eine Stelle hinter dem Ende von %1 zuzugreifen.";
    }
    // Reached only for a value outside the named enumerators, such as one cast from an integer; it
    // gets the generic text.
    return "Unbekannter Fehler beim Zugriff auf %1.";
}

} // namespace

// The base is initialised before the members, so CauseText still sees `path` before it is moved
// into m_path.
CFileError::CFileError(FileCause cause, std::string path)
    : std::runtime_error(CauseText(cause, path)), m_cause(cause), m_path(std::move(path)) {}

std::string CFileError::CauseText(FileCause cause, const std::string& path) {
    std::string text = Template(cause);
    // Only the first %1 is replaced, so a path that itself contains %1 is inserted as it is;
    // fileNotFound with "/tmp/a" gives "/tmp/a wurde nicht gefunden.", and the text for none,
    // which has no %1, comes back unchanged.
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

FileCause CFileError::CauseFromErrno(int err) {
    switch (err) {
    case ENOENT:
        return FileCause::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return FileCause::badPath;
    case EMFILE:
    case ENFILE:
        return FileCause::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileCause::accessDenied;
    case EBADF:
        return FileCause::invalidFile;
    // A lock held by another, a busy executable or a busy device all count as a sharing violation.
    case EWOULDBLOCK:
    case ETXTBSY:
    case EBUSY:
        return FileCause::sharingViolation;
    case ENOSPC:
    // Quota exhaustion and a file grown past its size limit are both reported as a full disk.
    case EDQUOT:
    case EFBIG:
        return FileCause::diskFull;
    case EIO:
        return FileCause::hardIO;
    case ESPIPE:
    case EOVERFLOW:
        return FileCause::badSeek;
    // Every errno not listed, including EINTR, gives the generic cause.
    default:
        return FileCause::genericException;
    }
}

void CFileError::Throw(int err, const std::string& path) {
    throw CFileError(CauseFromErrno(err), path);
}


