#pragma once

// Names one field of the view by its kind and its index: the line for address and character
// fields, the page index for hex cells. Control ids would overlap beyond 99 lines.
struct CFieldRef {
    enum class Kind { None, Adr, Hex, Asc };

    Kind kind = Kind::None;
    int index = 0;

    [[nodiscard]] bool IsNone() const { return kind == Kind::None; }
    bool operator==(const CFieldRef&) const = default;
};
