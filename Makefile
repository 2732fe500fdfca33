# Entry points for people and CI. Each target installs what is missing first.
.PHONY: deps build run test test-tsan test-debug clang-check tidy bench soak tour package test-system clean

JOBS ?= $(shell nproc)

deps:
	@./scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

run: build
	@./scripts/run-kiosk

test: build
	@ctest --preset default
	@./scripts/clang-check tidy -j $(JOBS)
	@$(MAKE) --no-print-directory test-tsan

# The concurrency tests again, under ThreadSanitizer.
test-tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS) --target kivo_tsan_tests
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -L concurrency

# The tree read by clang++ (-fsyntax-only, the build's own flags): any
# warning or error fails.
clang-check: build
	@./scripts/clang-check syntax -j $(JOBS)

# clang-tidy with the checks of .clang-tidy over every source, and clang++
# over the generated ones: any warning or finding fails. make test runs it.
tidy: build
	@./scripts/clang-check tidy -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-debug: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)
	@LSAN_OPTIONS="suppressions=$(CURDIR)/tests/lsan.supp print_suppressions=0" ctest --preset debug

# Every benchmark, then one table of ratios to floors measured in the same run;
# fails only when a benchmark could not run.
bench: build
	@./scripts/bench

# The kiosk driven for ten minutes (SOAK_MINUTES), its memory reported.
SOAK_MINUTES ?= 10
soak: build
	@./build/default/bin/kivo_soak --minutes $(SOAK_MINUTES)

# The Debian package, in build/package, from a build of its own with Debian's
# hardening flags (build/package-build).
package: deps
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS)
	@cpack --config build/package-build/CPackConfig.cmake -B build/package

# The package installed and booted in a Debian 12 system under systemd (a
# container), driven as deploy.md says, and checked by lintian. As root; the
# first run fetches the Debian root it keeps in build/system.
test-system: package
	@./scripts/test-package-system

# The tour of the demo shop (the demo overlay over the shop defaults).
tour: build
	@KIVO_CONFIG_DIR=resources/demo ./build/default/bin/kivo --tour build/tour

clean:
	rm -rf build
