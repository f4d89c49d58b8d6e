// The locale from the environment and the message domains, set up only
// when a run first needs them: most runs show nothing that depends on the
// locale, and setting it costs more than the rest of such a run.
#pragma once

// Records what main would set up at start: the locale from the
// environment, domain bound to localedir and made the default, and the
// "oxbase" domain read from the same directory. Nothing is done yet.
void defer_locale(const char *domain, const char *localedir);

// Sets the locale that defer_locale recorded, the first time it is called
// after it; otherwise does nothing. Call it before anything whose result
// depends on the locale: collation, character classes, multibyte
// decoding, an error number's text.
void need_locale();

// need_locale, and binds the recorded domains the first time. Call it
// before every catalogue lookup.
void need_messages();
