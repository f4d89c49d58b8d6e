# `make install`: cond, its manual page and its message catalogues, from
# the build in $(BUILD_DIR), through cmake --install. PREFIX is the install
# prefix; DESTDIR, when set, goes in front of every path. The catalogues go
# into the directory compiled into cond (VARDUNE_LOCALEDIR, an absolute
# path, /usr/share/locale unless CMAKE_ARGS sets another), under DESTDIR
# but not under PREFIX.

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: install check-manual

install: build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD_DIR) --prefix '$(PREFIX)'

# The manual page formats without a warning and lists every message.
check-manual:
	scripts/check-manual doc/cond.1 po/vardune.pot po/oxbase.pot

CHECKS += check-manual
