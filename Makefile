# Thin wrapper over CMake; every target builds in parallel.
BUILD ?= build
JOBS  ?= $(shell nproc)
GAMEDIR ?= $(BUILD)/game

.PHONY: all configure play test bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# A ready game directory: screens, knights and an empty MAIL folder.
$(GAMEDIR): all
	mkdir -p $(GAMEDIR)/MAIL $(GAMEDIR)/ANSI
	cp assets/ANSI/*.ans $(GAMEDIR)/ANSI/ 2>/dev/null || true
	test -f $(GAMEDIR)/knights.dat || cp assets/knights.dat $(GAMEDIR)/ 2>/dev/null || true

play: all $(GAMEDIR)
	cd $(GAMEDIR) && $(abspath $(BUILD))/bin/soe LOCAL

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: all
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD)
