// Constants beside the incomplete header.
#pragma once

// --- Keys --------------------------------------------------------------------------------

inline constexpr int kKeyEscape = 1;
