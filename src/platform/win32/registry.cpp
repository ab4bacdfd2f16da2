// Registry reading (strings, DWORD/QWORD integers, binary values, sub-key
// names) and the two writes the program makes: one string value, and
// deleting one value. Keys are opened for exactly the access each call needs.
#include "platform/win32/win32.h"

#include <cstring>

namespace plat {

namespace {

HKEY root(Hive h) { return h == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// An open key, closed when it goes out of scope.
struct Key {
    HKEY h = nullptr;
    Key(Hive hive, std::string_view path, REGSAM access) {
        if (RegOpenKeyExW(root(hive), win32::wide(path).c_str(), 0, access, &h) != ERROR_SUCCESS) h = nullptr;
    }
    ~Key() {
        if (h) RegCloseKey(h);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
};

}  // namespace

RegValue regRead(Hive hive, std::string_view key, std::string_view name) {
    Key k(hive, key, KEY_QUERY_VALUE);
    if (!k.h) return {};
    const std::wstring wname = win32::wide(name);
    std::vector<uint8_t> data;
    DWORD type = 0;
    // The value may grow between the size query and the read: ask again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = 0;
        if (RegQueryValueExW(k.h, wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
        data.assign(size_t(size), 0);
        LSTATUS st = RegQueryValueExW(k.h, wname.c_str(), nullptr, &type, data.data(), &size);
        if (st == ERROR_MORE_DATA) continue;
        if (st != ERROR_SUCCESS) return {};
        data.resize(size);
        RegValue v;
        switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            // Stored strings may or may not end with their terminator.
            std::wstring w(data.size() / 2, L'\0');
            std::memcpy(w.data(), data.data(), w.size() * 2);
            while (!w.empty() && w.back() == L'\0') w.pop_back();
            v.type = RegValue::String;
            v.text = win32::utf8(w);
            break;
        }
        case REG_DWORD:
        case REG_QWORD:
            if (data.size() != 4 && data.size() != 8) return {};
            v.type = RegValue::Integer;
            std::memcpy(&v.number, data.data(), data.size());  // little-endian, high bytes stay 0
            break;
        case REG_BINARY:
            v.type = RegValue::Binary;
            v.bytes = std::move(data);
            break;
        default:
            v.type = RegValue::Other;
            v.bytes = std::move(data);
            break;
        }
        return v;
    }
    return {};
}

std::vector<std::string> regSubKeys(Hive hive, std::string_view key) {
    std::vector<std::string> out;
    Key k(hive, key, KEY_ENUMERATE_SUB_KEYS);
    if (!k.h) return out;
    wchar_t name[256];  // the longest key name the registry allows is 255 units
    for (DWORD i = 0;; ++i) {
        DWORD len = DWORD(std::size(name));
        LSTATUS st = RegEnumKeyExW(k.h, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (st == ERROR_NO_MORE_ITEMS) break;
        if (st != ERROR_SUCCESS) continue;
        out.push_back(win32::utf8(std::wstring_view(name, len)));
    }
    return out;
}

bool regWriteString(Hive hive, std::string_view key, std::string_view name, std::string_view value) {
    HKEY h = nullptr;
    if (RegCreateKeyExW(root(hive), win32::wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const std::wstring w = win32::wide(value);
    LSTATUS st = RegSetValueExW(h, win32::wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                                DWORD((w.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return st == ERROR_SUCCESS;
}

bool regDelete(Hive hive, std::string_view key, std::string_view name) {
    Key k(hive, key, KEY_SET_VALUE);
    if (!k.h) return false;
    return RegDeleteValueW(k.h, win32::wide(name).c_str()) == ERROR_SUCCESS;
}

}  // namespace plat
