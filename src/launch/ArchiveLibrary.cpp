// libarchive is opened when an archive first needs it, not at the program's
// start: it and the six libraries it brings (nettle, acl, bzip2, xml2, ...)
// cost every start their loading and make each symbol lookup of the dynamic
// loader longer, while most games are read by our own zip reader and never
// reach the library. The functions the readers call are defined here with
// libarchive's own names and declarations, and forward to the library once
// it is open; the readers call them as usual. Windows links the library.

#include "launch/ArchiveLibrary.h"

#include "platform/SharedLibrary.h"

#include <archive_entry.h>

namespace {

// The one list of forwarded functions, expanded twice: once into the members of Library and once
// into the symbol lookups. A new function needs an entry here and a definition in the extern "C"
// block below; a definition without its entry does not compile, because forward has no member to
// name.
#define MARQUEE_ARCHIVE_FUNCTIONS(X)                                                                          \
    X(archive_bzlib_version)                                                                                  \
    X(archive_liblzma_version)                                                                                \
    X(archive_libzstd_version)                                                                                \
    X(archive_read_new)                                                                                       \
    X(archive_read_free)                                                                                      \
    X(archive_error_string)                                                                                   \
    X(archive_read_support_format_zip_streamable)                                                             \
    X(archive_read_support_filter_all)                                                                        \
    X(archive_read_support_format_all)                                                                        \
    X(archive_read_set_format_option)                                                                         \
    X(archive_read_set_read_callback)                                                                         \
    X(archive_read_set_callback_data)                                                                         \
    X(archive_read_open1)                                                                                     \
    X(archive_read_open_filename)                                                                             \
    X(archive_read_open_filename_w)                                                                           \
    X(archive_read_next_header)                                                                               \
    X(archive_read_data_block)                                                                                \
    X(archive_read_has_encrypted_entries)                                                                     \
    X(archive_entry_filetype)                                                                                 \
    X(archive_entry_hardlink)                                                                                 \
    X(archive_entry_is_data_encrypted)                                                                        \
    X(archive_entry_mtime)                                                                                    \
    X(archive_entry_mtime_is_set)                                                                             \
    X(archive_entry_pathname)                                                                                 \
    X(archive_entry_pathname_utf8)                                                                            \
    X(archive_entry_perm)                                                                                     \
    X(archive_entry_size)                                                                                     \
    X(archive_entry_size_is_set)

// The library's functions, all of them or none.
struct Library
{
// The slot takes its type from the declaration in libarchive's header, so the two cannot drift
// apart. The leading :: picks the global function, not the member of the same name:
// archive_read_new becomes a null pointer to a function that takes nothing and returns struct
// archive*.
#define MARQUEE_ARCHIVE_SLOT(name) decltype(&::name) name = nullptr;
    MARQUEE_ARCHIVE_FUNCTIONS(MARQUEE_ARCHIVE_SLOT)
#undef MARQUEE_ARCHIVE_SLOT
    bool loaded = false;
    // Handed out by unavailableReason when loaded is false.
    QString failure;
};

// Resolves every listed function before asking whether the set is complete; asked earlier, the
// answer could not cover the lookups. The function pointers are returned while the local
// SharedLibrary is destroyed, so they depend on the library staying mapped after that object is
// gone.
Library openLibrary()
{
    SharedLibrary shared({MARQUEE_LIBARCHIVE_NAME, "libarchive.so"});
    Library library;
// #name turns the entry into text, so slot and symbol always match: library.archive_read_new is
// looked up as "archive_read_new".
#define MARQUEE_ARCHIVE_RESOLVE(name) shared.resolve(library.name, #name);
    MARQUEE_ARCHIVE_FUNCTIONS(MARQUEE_ARCHIVE_RESOLVE)
#undef MARQUEE_ARCHIVE_RESOLVE
    library.loaded = shared.complete();
    library.failure = shared.failure();
    return library;
}

// Every access goes through here, so whichever call comes first, a forwarded function or
// unavailableReason, opens the library.
const Library& library()
{
    // A local static is initialised once, and threads that arrive meanwhile wait for it. A failed
    // opening is kept as well: it is not tried again while the program runs.
    static const Library opened = openLibrary();
    return opened;
}

// The library's function, or `fallback` when the library is not there.
template <auto Slot, typename Result, typename... Arguments>
Result forward(Result fallback, Arguments... arguments)
{
    // Result is deduced from the fallback alone and is also the return type, so callers must give
    // the fallback the exact type of the library function. A bare nullptr would deduce nullptr_t
    // and not compile.
    const Library& lib = library();
    // Slot is a pointer to a member of Library; lib.*Slot reads the function pointer stored there,
    // and the call follows. Testing loaded first keeps a slot that stayed null from being called.
    return lib.loaded ? (lib.*Slot)(arguments...) : fallback;
}

} // namespace

// Opens the library itself if nothing has yet. After a null archive_read_new, an empty answer
// means that the library is there, which noReaderReason reports as lack of memory.
QString ArchiveLibrary::unavailableReason()
{
    const Library& lib = library();
    return lib.loaded ? QString() : lib.failure;
}

extern "C" {

// Inside forward the name means the slot in Library, not this function, so the call does not come
// back here. Null is also libarchive's own answer when it was built without bzip2.
const char* archive_bzlib_version(void)
{
    return forward<&Library::archive_bzlib_version>(static_cast<const char*>(nullptr));
}
const char* archive_liblzma_version(void)
{
    return forward<&Library::archive_liblzma_version>(static_cast<const char*>(nullptr));
}
const char* archive_libzstd_version(void)
{
    return forward<&Library::archive_libzstd_version>(static_cast<const char*>(nullptr));
}
// The null handle is how a reader first notices a missing library. An ArchiveReader holding null
// never runs its deleter, so archive_read_free is not called for it.
struct archive* archive_read_new(void)
{
    return forward<&Library::archive_read_new>(static_cast<struct archive*>(nullptr));
}
int archive_read_free(struct archive* a)
{
    return forward<&Library::archive_read_free>(int(ARCHIVE_FATAL), a);
}
// libraryError turns this null into "no reason given"; the real cause comes from
// unavailableReason.
const char* archive_error_string(struct archive* a)
{
    return forward<&Library::archive_error_string>(static_cast<const char*>(nullptr), a);
}
// The status functions from here to archive_read_data_block fall back to ARCHIVE_FATAL, the
// library's own code for a handle that can no longer be used, so the callers' usual error checks
// cover a missing library.
int archive_read_support_format_zip_streamable(struct archive* a)
{
    return forward<&Library::archive_read_support_format_zip_streamable>(int(ARCHIVE_FATAL), a);
}
int archive_read_support_filter_all(struct archive* a)
{
    return forward<&Library::archive_read_support_filter_all>(int(ARCHIVE_FATAL), a);
}
int archive_read_support_format_all(struct archive* a)
{
    return forward<&Library::archive_read_support_format_all>(int(ARCHIVE_FATAL), a);
}
int archive_read_set_format_option(struct archive* a, const char* m, const char* o, const char* v)
{
    return forward<&Library::archive_read_set_format_option>(int(ARCHIVE_FATAL), a, m, o, v);
}
int archive_read_set_read_callback(struct archive* a, archive_read_callback* callback)
{
    return forward<&Library::archive_read_set_read_callback>(int(ARCHIVE_FATAL), a, callback);
}
int archive_read_set_callback_data(struct archive* a, void* data)
{
    return forward<&Library::archive_read_set_callback_data>(int(ARCHIVE_FATAL), a, data);
}
// The read callback must be set before this call, since opening already reads through it to
// recognise the format.
int archive_read_open1(struct archive* a)
{
    return forward<&Library::archive_read_open1>(int(ARCHIVE_FATAL), a);
}
int archive_read_open_filename(struct archive* a, const char* filename, size_t blockSize)
{
    return forward<&Library::archive_read_open_filename>(int(ARCHIVE_FATAL), a, filename, blockSize);
}
int archive_read_open_filename_w(struct archive* a, const wchar_t* filename, size_t blockSize)
{
    return forward<&Library::archive_read_open_filename_w>(int(ARCHIVE_FATAL), a, filename, blockSize);
}
// ARCHIVE_FATAL, unlike ARCHIVE_EOF, keeps a missing library from looking like an archive without
// entries. The fallback leaves *entry unwritten.
int archive_read_next_header(struct archive* a, struct archive_entry** entry)
{
    return forward<&Library::archive_read_next_header>(int(ARCHIVE_FATAL), a, entry);
}
// With the fallback, buffer, size and offset keep what the caller had in them; they count only
// after a good status.
int archive_read_data_block(struct archive* a, const void** buffer, size_t* size, la_int64_t* offset)
{
    return forward<&Library::archive_read_data_block>(int(ARCHIVE_FATAL), a, buffer, size, offset);
}
// Here ARCHIVE_FATAL is not among the answers, and 0 would claim that nothing is encrypted, so the
// fallback is the value for "not known".
int archive_read_has_encrypted_entries(struct archive* a)
{
    return forward<&Library::archive_read_has_encrypted_entries>(int(ARCHIVE_READ_FORMAT_ENCRYPTION_DONT_KNOW), a);
}
// 0 equals none of the AE_IF file types, so the entry passes for neither a file nor a directory.
__LA_MODE_T archive_entry_filetype(struct archive_entry* e)
{
    return forward<&Library::archive_entry_filetype>(__LA_MODE_T(0), e);
}
const char* archive_entry_hardlink(struct archive_entry* e)
{
    return forward<&Library::archive_entry_hardlink>(static_cast<const char*>(nullptr), e);
}
int archive_entry_is_data_encrypted(struct archive_entry* e)
{
    return forward<&Library::archive_entry_is_data_encrypted>(0, e);
}
// The cast matters: a plain 0 would make Result an int and cut a wider time_t. 0 is also a real
// time, the start of 1970, so archive_entry_mtime_is_set has to tell the two apart.
time_t archive_entry_mtime(struct archive_entry* e)
{
    return forward<&Library::archive_entry_mtime>(time_t(0), e);
}
int archive_entry_mtime_is_set(struct archive_entry* e)
{
    return forward<&Library::archive_entry_mtime_is_set>(0, e);
}
const char* archive_entry_pathname(struct archive_entry* e)
{
    return forward<&Library::archive_entry_pathname>(static_cast<const char*>(nullptr), e);
}
const char* archive_entry_pathname_utf8(struct archive_entry* e)
{
    return forward<&Library::archive_entry_pathname_utf8>(static_cast<const char*>(nullptr), e);
}
__LA_MODE_T archive_entry_perm(struct archive_entry* e)
{
    return forward<&Library::archive_entry_perm>(__LA_MODE_T(0), e);
}
// A plain 0 would deduce int here too: a size of 3000000000 would come back as -1294967296.
la_int64_t archive_entry_size(struct archive_entry* e)
{
    return forward<&Library::archive_entry_size>(la_int64_t(0), e);
}
// Separates an unknown size from an entry that is really 0 bytes long.
int archive_entry_size_is_set(struct archive_entry* e)
{
    return forward<&Library::archive_entry_size_is_set>(0, e);
}

} // extern "C"
