# Thin wrapper over CMake; every target builds in parallel.
BUILD ?= build
JOBS  ?= $(shell nproc)
GAMEDIR ?= $(BUILD)/game
PROGRAMS := soe soemaint soewatch

.PHONY: all configure developer programs play test bench clean install

# Everything, the tests, benchmarks and tools included, with warnings as
# errors: the developers' and CI's build.
all: developer
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

developer: configure
	@cmake -S . -B $(BUILD) -DSOE_TESTS=ON -DSOE_WERROR=ON >/dev/null

# Only the programs: neither GoogleTest nor libpng is needed for them.
programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# A ready game directory: screens, knights and an empty MAIL folder.
$(GAMEDIR): programs
	mkdir -p $(GAMEDIR)/MAIL $(GAMEDIR)/ANSI
	cp assets/ANSI/*.ans $(GAMEDIR)/ANSI/ 2>/dev/null || true
	test -f $(GAMEDIR)/knights.dat || cp assets/knights.dat $(GAMEDIR)/ 2>/dev/null || true

# `make play` plays as the sysop; `make play NAME="Lady Ann" [NODE=2]` as
# another caller, from a drop file written for them (tools/play_as.sh).
# Only a NAME given on the command line counts (some systems set NAME).
play: programs $(GAMEDIR)
ifeq ($(origin NAME),command line)
	tools/play_as.sh $(GAMEDIR) $(abspath $(BUILD))/bin/soe "$$NAME" $(if $(NODE),"$$NODE",2)
else
	cd $(GAMEDIR) && $(abspath $(BUILD))/bin/soe LOCAL
endif

# The fuzzers' short run comes first, so that ctest's summary closes the output.
test: all fuzz-smoke
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every benchmark, gathered into one table of ratios to their baselines,
# also written to bench/results.md with the machine's core count.
bench: all
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	$(BUILD)/bin/report bench/results.md

# The fuzz targets, built apart with clang's libFuzzer and the sanitizers
# (the main build stays g++). `make fuzz` runs each for FUZZ_SECONDS;
# `make test` runs each for a few seconds.
FUZZ_BUILD ?= $(BUILD)/fuzz
FUZZ_SECONDS ?= 300
FUZZ_CXX ?= $(shell command -v clang++ || command -v clang++-14)
FUZZ_CC ?= $(shell command -v clang || command -v clang-14)

.PHONY: fuzz fuzz-build fuzz-smoke

fuzz-build:
	@test -n "$(FUZZ_CXX)" || \
	  { echo "the fuzzers need clang: apt-get install clang-14 libclang-rt-14-dev" >&2; exit 1; }
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || \
	  CC="$(FUZZ_CC)" CXX="$(FUZZ_CXX)" cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-smoke: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) 5

fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Installs the programs and lays out a ready game directory (make install
# PREFIX=/usr/local GAMEDIR=/var/games/sagas). Run again to upgrade: the
# programs and screens are replaced, while what the sysop and the players
# made (player.dat, umn.dat, the mailboxes in MAIL, knights.dat, the node
# configuration) is never written.
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
DOCDIR ?= $(PREFIX)/share/doc/sagas-of-eld
MANDIR ?= $(PREFIX)/share/man

install: configure
	@test "$(origin GAMEDIR)" != file || \
	  { echo "make install: name the game directory, e.g. GAMEDIR=/var/games/sagas" >&2; exit 1; }
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)
	install -d "$(DESTDIR)$(BINDIR)" "$(DESTDIR)$(DOCDIR)"
	for p in $(PROGRAMS); do \
	  if [ -x "$(BUILD)/bin/$$p" ]; then install -m 755 "$(BUILD)/bin/$$p" "$(DESTDIR)$(BINDIR)/" || exit 1; fi; \
	done
	install -m 644 docs/SYSOP.md README.md "$(DESTDIR)$(DOCDIR)/"
	for page in docs/man/*.[0-9]; do \
	  section=$${page##*.}; \
	  install -d "$(DESTDIR)$(MANDIR)/man$$section" && \
	  install -m 644 "$$page" "$(DESTDIR)$(MANDIR)/man$$section/" || exit 1; \
	done
	install -d "$(DESTDIR)$(GAMEDIR)" "$(DESTDIR)$(GAMEDIR)/ANSI" "$(DESTDIR)$(GAMEDIR)/MAIL"
	install -m 644 assets/ANSI/*.ans "$(DESTDIR)$(GAMEDIR)/ANSI/"
	install -m 644 assets/install-xtrn.ini "$(DESTDIR)$(GAMEDIR)/"
	for f in knights.dat NODE1.CFG; do \
	  [ -e "$(DESTDIR)$(GAMEDIR)/$$f" ] || install -m 644 "assets/$$f" "$(DESTDIR)$(GAMEDIR)/" || exit 1; \
	done
	@echo "Installed in $(DESTDIR)$(BINDIR); game directory $(DESTDIR)$(GAMEDIR)."
	@echo "Edit $(GAMEDIR)/NODE1.CFG (one per node) and see $(DOCDIR)/SYSOP.md."

# Formats every C++ source with the tree's .clang-format; `make test`
# checks it.
.PHONY: format
format:
	tools/check_format.sh . --fix

clean:
	rm -rf $(BUILD)

# Every kill point of the crash test: real soe sessions and soemaint /M
# killed at each file-changing system call, before it and after it, and of
# the mail kill test ("make test" runs a few of each).
.PHONY: crash
crash: all
	$(BUILD)/bin/test_stress --gtest_also_run_disabled_tests --gtest_filter='*CrashPoints*.DISABLED_*'
	SOE_KILL_ALL=1 $(BUILD)/bin/test_stress --gtest_filter='MailKilled.*'

# The long multi-node stress run: 64 real nodes and the nightly maintenance
# on one game directory, and 256 callers logging in at the same moment (the
# 16-node and 32-caller forms run with "make test").
.PHONY: stress
stress: all
	$(BUILD)/bin/test_stress --gtest_also_run_disabled_tests \
	  --gtest_filter='MultiNodeStress.DISABLED_SixtyFourNodes:CrowdAtTheDoor.DISABLED_*'
