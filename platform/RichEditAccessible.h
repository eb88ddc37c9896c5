#pragma once

namespace platform {

// Makes assistive technologies read the rich edit through an interface of Glimt's own: its text
// with real line breaks, and for each character the attributes a screen reader announces, the
// pass's colour ("color:rgb(255,0,0)") and a word mark as a misspelling ("invalid:spelling").
// Installed once for the whole program; the first rich edit made does it.
void installRichEditAccessibility();

} // namespace platform
