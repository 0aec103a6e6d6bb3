#pragma once

// The character that the character pane shows for a byte: '.' for 0 and the white-space bytes
// 09 to 0D and 20, else the byte's Windows-1252 character.
[[nodiscard]] char32_t GetDisplayChar(unsigned char b);
