# Two entry points for a fresh machine: `make run` and `make check`.
JOBS ?= $(shell nproc)

.PHONY: deps lint build build-asan build-release run check check-asan check-package bench install package clean

deps:
	@scripts/install-deps.sh

# Include directions and formatting: cheap, so they run before anything is built.
lint: deps
	scripts/check-layout.sh
	scripts/check-format.sh

build: deps
	cmake --preset dev >/dev/null
	cmake --build build -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build build-asan -j $(JOBS)

run: build
	build/bin/vxn

# The dev build's tests, the ASan build's tests and the package check; the ASan and the package's
# Release builds compile beside the dev build's tests (see the script).
check: lint build
	JOBS=$(JOBS) scripts/check-after-build.sh

check-asan: build-asan
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

bench: build
	bench/run.sh

install: build
	cmake --install build

# The Release build the package is made from.
build-release: deps
	cmake --preset release >/dev/null
	cmake --build build-release -j $(JOBS)

# The Debian package, from the Release build: build-release/vexanor_<version>_<arch>.deb.
# umask 022: the package's folders and files get the permissions Debian expects.
package: build-release
	cd build-release && umask 022 && cpack -G DEB

# Builds the package, runs lintian, installs and removes it in an empty root.
check-package: deps
	scripts/check-package.sh

clean:
	rm -rf build build-asan build-release
