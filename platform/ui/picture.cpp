// Picture boxes: the image is decoded by the Windows Imaging Component and scaled
// once, when it is set, by averaging the source pixels under each box pixel (WIC's
// own scaler is nearest-neighbour under Wine, which loses thin outlines).
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <vector>

#include "platform/ui/internal.h"

namespace pg::ui::detail {

const wchar_t kPictureClass[] = L"PgPicture";

namespace {

// Premultiplied BGRA pixels of the first frame, or empty.
std::vector<BYTE> Decode(std::string_view data, UINT& width, UINT& height) {
    // Any failing step returns an empty vector, which MakeScaledBitmap treats as no picture.
    std::vector<BYTE> pixels;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                factory.put_void())))
        return pixels;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    // The converter yields 32-bit premultiplied BGRA whatever the source format. Sides over 8192
    // pixels are rejected, which keeps width * 4 and the buffer size within UINT.
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(data.data())),
                                            static_cast<DWORD>(data.size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 8192 || height > 8192)
        return pixels;
    pixels.resize(static_cast<size_t>(width) * height * 4);
    // The stride is width * 4 bytes with no padding, the row layout the scaler indexes.
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data())))
        pixels.clear();
    return pixels;
}

}  // namespace

UniqueBitmap MakeScaledBitmap(std::string_view data, int width, int height) {
    if (data.empty() || width <= 0 || height <= 0) return {};
    // A cursor file is an icon file whose entries hold the hot spot where an icon's
    // hold planes and depth: shown as a picture, it is decoded as an icon.
    std::string icon;
    // Only a copy is edited, never the caller's data; byte 2 is the field that marks the file as a
    // cursor.
    if (data.size() >= 6 && data.substr(0, 4) == std::string_view("\0\0\2\0", 4)) {
        icon.assign(data);
        icon[2] = 1;
        // The entry count is little-endian in bytes 4 and 5. The loop stops at the data's end if
        // the count claims more 16-byte entries than there are.
        size_t count = static_cast<unsigned char>(icon[4]) | static_cast<unsigned char>(icon[5]) << 8;
        for (size_t i = 0; i < count && 6 + 16 * i + 8 <= icon.size(); ++i)
            for (size_t k = 4; k < 8; ++k) icon[6 + 16 * i + k] = 0;
        data = icon;
    }
    UINT sw = 0, sh = 0;
    std::vector<BYTE> src = Decode(data, sw, sh);
    if (src.empty()) return {};

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row y of `out` is counted from the top, as in
    // `src`.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bmp(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bmp) return {};
    auto* out = static_cast<BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        // Each box pixel averages the source rectangle [x0,x1) by [y0,y1), widened to at least one
        // pixel. Shrinking 100 rows to 30, box row 0 takes source rows 0 to 2 and row 1 takes rows
        // 3 to 5. Enlarging 10 rows to 30, box rows 0 to 2 all take source row 0.
        UINT y0 = static_cast<UINT>(static_cast<unsigned long long>(y) * sh / height);
        UINT y1 = std::max(y0 + 1, static_cast<UINT>(static_cast<unsigned long long>(y + 1) * sh / height));
        for (int x = 0; x < width; ++x) {
            UINT x0 = static_cast<UINT>(static_cast<unsigned long long>(x) * sw / width);
            UINT x1 = std::max(x0 + 1, static_cast<UINT>(static_cast<unsigned long long>(x + 1) * sw / width));
            unsigned long sum[4] = {};
            for (UINT yy = y0; yy < y1 && yy < sh; ++yy)
                for (UINT xx = x0; xx < x1 && xx < sw; ++xx)
                    for (int k = 0; k < 4; ++k) sum[k] += src[(static_cast<size_t>(yy) * sw + xx) * 4 + k];
            // n is the rectangle's full area; the `< sh` and `< sw` bounds never cut it short,
            // because y1 never exceeds sh and x1 never exceeds sw.
            unsigned long n = (y1 - y0) * (x1 - x0);
            for (int k = 0; k < 4; ++k) out[(static_cast<size_t>(y) * width + x) * 4 + k] = static_cast<BYTE>(sum[k] / n);
        }
    }
    return bmp;
}

namespace {

LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The ControlInfo comes from the window's user data; while none is stored, c is null and the
    // box paints only its background.
    auto* c = reinterpret_cast<ControlInfo*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        PAINTSTRUCT ps{};
        HDC dc = msg == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wp);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The whole client area is filled first; the picture is then blended over it at the
        // top-left, at the bitmap's own size.
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        if (c && c->picture) {
            BITMAP info;
            GetObjectW(c->picture.get(), sizeof info, &info);
            UniqueMemoryDc mem(CreateCompatibleDC(dc));
            UniqueSelection selected = SelectInto(mem.get(), c->picture.get());
            // AC_SRC_ALPHA blends with the bitmap's per-pixel alpha, which AlphaBlend expects
            // premultiplied, as Decode produces.
            BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            if (selected)
                AlphaBlend(dc, 0, 0, info.bmWidth, info.bmHeight, mem.get(), 0, 0, info.bmWidth, info.bmHeight, blend);
        }
        if (msg == WM_PAINT) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Nothing is erased, because the WM_PAINT branch fills the whole client area itself.
        return 1;
    case WM_SETCURSOR:
        // Without a cursor of its own, DefWindowProcW shows the class cursor, the arrow set in
        // RegisterPictureClass.
        if (c && c->pointer) {
            SetCursor(c->pointer.get());
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
        if (c) Raise(c->window, c->name, Event::LeftButtonDown);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterPictureClass() {
    WNDCLASSEXW pc = ClassOf(kPictureClass, PictureProc);
    pc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&pc);
}

}  // namespace pg::ui::detail
