#include "platform/SharedLibrary.h"

SharedLibrary::SharedLibrary(std::initializer_list<const char*> fileNames)
{
    library_.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    for (const char* fileName : fileNames) {
        library_.setFileName(QString::fromLocal8Bit(fileName));
        if (library_.load()) {
            failure_.clear();
            return;
        }
        // The first name is the one the program was built against: its
        // failure is the one worth telling.
        if (failure_.isEmpty())
            failure_ = library_.errorString();
    }
}

QFunctionPointer SharedLibrary::function(const char* name)
{
    if (!library_.isLoaded())
        return nullptr;
    const QFunctionPointer found = library_.resolve(name);
    if (!found && failure_.isEmpty())
        failure_ = QStringLiteral("%1 has no %2").arg(library_.fileName(), QLatin1String(name));
    return found;
}
