/* The stand-in for the emulator "Rage.exe" in the Windows tests, with the
 * same settings and report as the other systems' one (standin.cpp), written
 * against the Windows API alone so that it starts fast under Wine too.
 *
 * Settings come from environment variables, or from "Rage.control" beside the
 * program (one NAME=value per line):
 *   MARQUEE_STANDIN_REPORT     report file (default: "Rage.report" beside the program)
 *   MARQUEE_STANDIN_WRITE      a file to create, relative to the working folder
 *   MARQUEE_STANDIN_WAIT_FILE  end once this file exists
 *   MARQUEE_STANDIN_SLEEP_MS   end after this many milliseconds
 *   MARQUEE_STANDIN_EXIT_CODE  the exit code (default 0)
 *   MARQUEE_STANDIN_CHILD_PID_FILE  start a helper process that runs until it
 *                              is ended, and write its identifier to this file
 * The report, in UTF-8, is complete when it appears (written beside, then
 * renamed): pid <id> / cwd <folder> / line <the command line as received> /
 * show <the window style asked for, or "default"> / arg <text> (one per
 * argument, split by the system's rules) / entry <path relative to the
 * working folder, with "/"> (one per file or folder).
 */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

enum { kMaxText = 1 << 20 };

static char control[64 * 1024];

/* Reads Rage.control beside the program once. */
static void readControlFile(const wchar_t* folder)
{
    wchar_t path[MAX_PATH * 2];
    swprintf(path, sizeof path / sizeof path[0], L"%lsRage.control", folder);
    FILE* in = _wfopen(path, L"rb");
    if (!in)
        return;
    size_t got = fread(control, 1, sizeof control - 1, in);
    control[got] = '\0';
    fclose(in);
}

/* A setting from the environment, else from the control file; "" when unset.
 * The value is UTF-8. */
static const char* setting(const char* name, char* out, size_t size)
{
    wchar_t wideName[128];
    wchar_t wideValue[4096];
    MultiByteToWideChar(CP_UTF8, 0, name, -1, wideName, 128);
    DWORD length = GetEnvironmentVariableW(wideName, wideValue, 4096);
    out[0] = '\0';
    if (length > 0 && length < 4096) {
        WideCharToMultiByte(CP_UTF8, 0, wideValue, -1, out, (int)size, NULL, NULL);
        return out;
    }
    size_t nameLength = strlen(name);
    for (const char* line = control; *line;) {
        const char* end = strchr(line, '\n');
        size_t lineLength = end ? (size_t)(end - line) : strlen(line);
        if (lineLength > nameLength && strncmp(line, name, nameLength) == 0 && line[nameLength] == '=') {
            size_t valueLength = lineLength - nameLength - 1;
            if (valueLength > 0 && line[nameLength + valueLength] == '\r')
                --valueLength;
            if (valueLength >= size)
                valueLength = size - 1;
            memcpy(out, line + nameLength + 1, valueLength);
            out[valueLength] = '\0';
            return out;
        }
        if (!end)
            break;
        line = end + 1;
    }
    return out;
}

static void wideFromUtf8(const char* text, wchar_t* out, int size)
{
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out, size);
}

static char* text;
static size_t textLength;

static void append(const char* part)
{
    size_t length = strlen(part);
    if (textLength + length < kMaxText) {
        memcpy(text + textLength, part, length);
        textLength += length;
        text[textLength] = '\0';
    }
}

static void appendWide(const wchar_t* part)
{
    char utf8[8192];
    WideCharToMultiByte(CP_UTF8, 0, part, -1, utf8, sizeof utf8, NULL, NULL);
    append(utf8);
}

/* Lists the working folder's files and folders, below `relative`. */
static void listEntries(const wchar_t* root, const wchar_t* relative, const wchar_t* reportPath)
{
    wchar_t pattern[MAX_PATH * 2];
    swprintf(pattern, sizeof pattern / sizeof pattern[0], L"%ls%ls*", root, relative);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0)
            continue;
        wchar_t entry[MAX_PATH * 2];
        swprintf(entry, sizeof entry / sizeof entry[0], L"%ls%ls", relative, found.cFileName);
        wchar_t full[MAX_PATH * 2];
        swprintf(full, sizeof full / sizeof full[0], L"%ls%ls", root, entry);
        if (_wcsicmp(full, reportPath) == 0)
            continue;
        wchar_t shown[MAX_PATH * 2];
        wcscpy(shown, entry);
        for (wchar_t* c = shown; *c; ++c)
            if (*c == L'\\')
                *c = L'/';
        append("entry ");
        appendWide(shown);
        append("\n");
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            wchar_t below[MAX_PATH * 2];
            swprintf(below, sizeof below / sizeof below[0], L"%ls\\", entry);
            listEntries(root, below, reportPath);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

static int fileExists(const wchar_t* path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

int main(void)
{
    wchar_t self[MAX_PATH * 2];
    DWORD selfLength = GetModuleFileNameW(NULL, self, MAX_PATH * 2);
    wchar_t folder[MAX_PATH * 2];
    wcscpy(folder, self);
    for (DWORD i = selfLength; i > 0; --i) {
        if (folder[i - 1] == L'\\' || folder[i - 1] == L'/') {
            folder[i] = L'\0';
            break;
        }
    }
    readControlFile(folder);
    char value[4096];

    /* A helper process that runs until it is ended: itself, asked to idle. */
    const wchar_t* commandLine = GetCommandLineW();
    if (wcsstr(commandLine, L"--standin-idle-helper")) {
        for (;;)
            Sleep(INFINITE);
    }
    if (*setting("MARQUEE_STANDIN_CHILD_PID_FILE", value, sizeof value)) {
        wchar_t childFile[4096];
        wideFromUtf8(value, childFile, 4096);
        wchar_t line[MAX_PATH * 3];
        swprintf(line, sizeof line / sizeof line[0], L"\"%ls\" --standin-idle-helper", self);
        STARTUPINFOW startup;
        memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child;
        if (CreateProcessW(self, line, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &child)) {
            wchar_t partial[4200];
            swprintf(partial, sizeof partial / sizeof partial[0], L"%ls.part", childFile);
            FILE* out = _wfopen(partial, L"wb");
            if (out) {
                fprintf(out, "%lu\n", (unsigned long)child.dwProcessId);
                fclose(out);
                MoveFileExW(partial, childFile, MOVEFILE_REPLACE_EXISTING);
            }
            CloseHandle(child.hThread);
            CloseHandle(child.hProcess);
        }
    }

    wchar_t report[4096];
    if (*setting("MARQUEE_STANDIN_REPORT", value, sizeof value))
        wideFromUtf8(value, report, 4096);
    else
        swprintf(report, sizeof report / sizeof report[0], L"%lsRage.report", folder);
    wchar_t fullReport[4096];
    if (!GetFullPathNameW(report, 4096, fullReport, NULL))
        wcscpy(fullReport, report);

    wchar_t cwd[MAX_PATH * 2];
    GetCurrentDirectoryW(MAX_PATH * 2, cwd);
    size_t cwdLength = wcslen(cwd);
    wchar_t root[MAX_PATH * 2];
    wcscpy(root, cwd);
    if (cwdLength > 0 && cwd[cwdLength - 1] != L'\\')
        wcscat(root, L"\\");

    if (*setting("MARQUEE_STANDIN_WRITE", value, sizeof value)) {
        wchar_t name[4096];
        wideFromUtf8(value, name, 4096);
        wchar_t path[MAX_PATH * 3];
        swprintf(path, sizeof path / sizeof path[0], L"%ls%ls", root, name);
        FILE* out = _wfopen(path, L"wb");
        if (out) {
            fputs("written by the emulator\n", out);
            fclose(out);
        }
    }

    text = malloc(kMaxText);
    if (!text)
        return 3;
    text[0] = '\0';
    char number[64];
    snprintf(number, sizeof number, "pid %lu\n", (unsigned long)GetCurrentProcessId());
    append(number);
    append("cwd ");
    appendWide(cwd);
    append("\nline ");
    appendWide(commandLine);
    STARTUPINFOW startup;
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        snprintf(number, sizeof number, "\nshow %u\n", (unsigned)startup.wShowWindow);
        append(number);
    } else {
        append("\nshow default\n");
    }
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &argc);
    for (int i = 1; argv && i < argc; ++i) {
        append("arg ");
        appendWide(argv[i]);
        append("\n");
    }
    listEntries(root, L"", fullReport);

    wchar_t partial[4200];
    swprintf(partial, sizeof partial / sizeof partial[0], L"%ls.part", fullReport);
    FILE* out = _wfopen(partial, L"wb");
    if (out) {
        fwrite(text, 1, textLength, out);
        fclose(out);
        MoveFileExW(partial, fullReport, MOVEFILE_REPLACE_EXISTING);
    }

    if (*setting("MARQUEE_STANDIN_WAIT_FILE", value, sizeof value)) {
        wchar_t waitFile[4096];
        wideFromUtf8(value, waitFile, 4096);
        while (!fileExists(waitFile))
            Sleep(10);
    } else if (*setting("MARQUEE_STANDIN_SLEEP_MS", value, sizeof value)) {
        Sleep((DWORD)_atoi64(value));
    }

    return *setting("MARQUEE_STANDIN_EXIT_CODE", value, sizeof value) ? atoi(value) : 0;
}
