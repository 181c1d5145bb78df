/* What a window of a Windows program shows, for the installer's tests under Wine, which cannot
 * read a dialog's texts from the X side:
 *
 *   window_texts list TITLE      one line per visible control of the top-level window TITLE:
 *                                CLASS|ID|TEXT|STATE, STATE being "whole", or "cut (needs WxH,
 *                                has WxH)" when the text does not fit the control in its font;
 *                                a check box adds ",checked" or ",unchecked"
 *   window_texts click TITLE TEXT
 *                                clicks the button of that window whose text is TEXT, or
 *                                whose id is ID when TEXT is #ID
 *
 * The output is UTF-8. Exit code 0 when the window (and the button) was found, 1 otherwise. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static void print_utf8(const wchar_t* text) {
    char buffer[4096];
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
    if (length > 0) {
        fputs(buffer, stdout);
    }
}

/* A control's text, asked of the control itself: GetWindowText returns only the caption of a
 * window of another process, never an edit field's text. */
static void text_of(HWND control, wchar_t* text, int size) {
    DWORD_PTR copied = 0;
    text[0] = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, (WPARAM)size, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &copied)) {
        text[0] = 0;
    }
    text[size - 1] = 0;
}

/* Whether the text fits the control's client area, drawn in the dialogs' font as the control
 * draws it ("&" marks the access key): a static control wraps words, a button keeps one line,
 * a check box's beside its box. Writes what the text needs and what the control has. */
static int text_fits(HWND control, const wchar_t* text, int is_button, char* sizes, size_t sizes_size) {
    RECT client;
    GetClientRect(control, &client);
    HDC dc = GetDC(control);
    /* A font handle is the other process's own and selects nothing here: the font is made again
     * as the dialogs name it, MS Shell Dlg at 8 points (the pages' few large titles are measured
     * too small by it, never too large). */
    HFONT font = CreateFontW(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, L"MS Shell Dlg");
    HGDIOBJ previous = SelectObject(dc, font);
    RECT needed = {0, 0, client.right, 0};
    int room = client.right;
    if (is_button) {
        LONG style = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
        DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_SINGLELINE);
        if (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX) {
            room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
        }
    } else {
        DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    }
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(control, dc);
    snprintf(sizes, sizes_size, "needs %ldx%ld, has %dx%ld", needed.right, needed.bottom, room, client.bottom);
    return needed.right <= room && needed.bottom <= client.bottom;
}

static BOOL CALLBACK list_control(HWND control, LPARAM unused) {
    (void)unused;
    if (!IsWindowVisible(control)) {
        return TRUE;
    }
    wchar_t class_name[64];
    wchar_t text[2048];
    char sizes[96] = "";
    GetClassNameW(control, class_name, 64);
    text_of(control, text, 2048);
    int is_button = _wcsicmp(class_name, L"Button") == 0;
    int is_text = is_button || _wcsicmp(class_name, L"Static") == 0;
    int whole = !is_text || !text[0] || text_fits(control, text, is_button, sizes, sizeof sizes);
    print_utf8(class_name);
    printf("|%d|", GetDlgCtrlID(control));
    print_utf8(text);
    printf("|%s", whole ? "whole" : "cut");
    LONG style = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    if (is_button && (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX)) {
        printf(",%s", SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked");
    }
    if (!whole) {
        printf(" (%s)", sizes);
    }
    printf("\n");
    return TRUE;
}

struct wanted_button {
    const wchar_t* text;
    HWND found;
};

static BOOL CALLBACK find_button(HWND control, LPARAM data) {
    struct wanted_button* wanted = (struct wanted_button*)data;
    wchar_t class_name[64];
    wchar_t text[2048];
    GetClassNameW(control, class_name, 64);
    text_of(control, text, 2048);
    int matches = wanted->text[0] == L'#' ? GetDlgCtrlID(control) == _wtoi(wanted->text + 1)
                                          : wcscmp(text, wanted->text) == 0;
    if (_wcsicmp(class_name, L"Button") == 0 && IsWindowVisible(control) && matches) {
        wanted->found = control;
        return FALSE;
    }
    return TRUE;
}

struct wanted_window {
    const wchar_t* title;
    HWND found;
};

/* The visible top-level window of that title, trailing spaces aside: NSIS adds one to its caption
 * from the second page on, and keeps hidden windows of the same title. */
static BOOL CALLBACK find_window(HWND window, LPARAM data) {
    struct wanted_window* wanted = (struct wanted_window*)data;
    wchar_t title[512];
    GetWindowTextW(window, title, 512);
    size_t length = wcslen(title);
    while (length > 0 && title[length - 1] == L' ') {
        title[--length] = 0;
    }
    if (IsWindowVisible(window) && wcscmp(title, wanted->title) == 0) {
        wanted->found = window;
        return FALSE;
    }
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3 || (wcscmp(argv[1], L"list") != 0 && !(wcscmp(argv[1], L"click") == 0 && argc == 4))) {
        fputs("usage: window_texts list TITLE | window_texts click TITLE TEXT\n", stderr);
        return 2;
    }
    struct wanted_window top = {argv[2], NULL};
    EnumWindows(find_window, (LPARAM)&top);
    HWND window = top.found;
    if (!window) {
        return 1;
    }
    if (wcscmp(argv[1], L"list") == 0) {
        EnumChildWindows(window, list_control, 0);
        return 0;
    }
    struct wanted_button wanted = {argv[3], NULL};
    EnumChildWindows(window, find_button, (LPARAM)&wanted);
    if (!wanted.found) {
        return 1;
    }
    PostMessageW(wanted.found, BM_CLICK, 0, 0);
    return 0;
}
