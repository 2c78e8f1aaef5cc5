/*
 * Turns an errno from a local file operation into a sentence for the user, and tells permission
 * errors apart.
 */
#include "model/LocalErrorText.h"

#include "common/FailureSentence.h"
#include "platform/PlatformTexts.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

QString localErrorText(const QString &action, const QString &path, int error)
{
    // A path with no file name, such as one ending in a slash, is named in full instead.
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    return failureSentence(action, name, QString::fromLocal8Bit(std::strerror(error)));
}

QString fullDiskAccessExplanation()
{
    return platformText(PlatformText::folderNotReadable);
}

bool isPermissionError(int error)
{
    return error == EACCES || error == EPERM;
}
