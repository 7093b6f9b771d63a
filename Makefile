# The everyday commands. Each installs the Debian packages that it needs and that are missing.

JOBS ?= $(shell getconf _NPROCESSORS_ONLN)
FUZZ_TIME ?= 600
ARGS ?= -f generator/drelgen/examples/lending.json -o build/sample/lending -k

INSTALL = scripts/install-packages.sh
CONFIGURE = scripts/configure.sh
SOURCES = git ls-files -z --cached --others --exclude-standard '*.h' '*.cpp'
# The sources of libraries: below a src/ folder, and not of a suite, benchmark, example or harness, even if the
# checkout itself lies below a folder named src.
LIBRARY_SOURCES = /src/((?!/(src|tests|bench|examples|fuzz)/).)*$$

# $(call suites,PRESET) builds a preset and runs its suites.
define suites
	@$(INSTALL) build test
	@$(CONFIGURE) $(1)
	cmake --build --preset $(1) -j $(JOBS)
	ctest --preset $(1) -j $(JOBS)
endef

.PHONY: help run test headers sanitize tsan bench fuzz format check-format lint clean
.NOTPARALLEL:

help: ## List these commands
	@awk -F ':.*## ' '/^[a-z-]+:/ && NF == 2 { printf "make %-13s %s\n", $$1, $$2 }' Makefile

run: ## Build drelgen and run it on a sample, or with ARGS="..."
	@$(INSTALL) build
	@test -f build/release/build.ninja || $(CONFIGURE) release -DKIV_BUILD_TESTS=OFF
	cmake --build --preset release -j $(JOBS) --target drelgen
	build/release/bin/drelgen $(ARGS)

test: ## Build everything and run every suite
	$(call suites,release)

headers: ## Compile each public header on its own with clang (make test does so with g++)
	@$(INSTALL) build headers
	@$(CONFIGURE) headers
	cmake --build --preset headers -j $(JOBS)

sanitize: ## Run every suite under AddressSanitizer and UndefinedBehaviorSanitizer
	$(call suites,sanitize)

tsan: ## Run the suites that use threads under ThreadSanitizer
	$(call suites,tsan)

bench: ## Run each benchmark beside its peer
	@$(INSTALL) build test bench
	@$(CONFIGURE) release
	cmake --build --preset release -j $(JOBS)
	cmake --build --preset release --target bench

fuzz: ## Run every fuzzing harness for FUZZ_TIME seconds, four at a time
	@$(INSTALL) build fuzz
	@$(CONFIGURE) fuzz
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_TIME) 4

format: ## Format the sources
	@$(INSTALL) format
	@$(SOURCES) | xargs -0 -n 50 -P $(JOBS) clang-format-14 -i

check-format: ## Fail if a source is not formatted
	@$(INSTALL) format
	@$(SOURCES) | xargs -0 -n 50 -P $(JOBS) clang-format-14 --dry-run --Werror

# The checks are those of .clang-tidy; clang's own warnings, which CI's -Werror would make errors, are g++'s to give.
lint: ## Run clang-tidy over the libraries
	@$(INSTALL) build test lint
	@$(CONFIGURE) release
	run-clang-tidy-19 -quiet -j $(JOBS) -p build/release -extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-error '$(LIBRARY_SOURCES)'

clean: ## Remove everything that was built
	rm -rf build
