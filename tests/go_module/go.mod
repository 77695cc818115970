module zavrin.test/gomodule

go 1.19

require zavrin.dev/translate v0.0.0

require golang.org/x/text v0.7.0 // indirect

replace zavrin.dev/translate => ../../runtime/go

// Offline: Debian's golang-golang-x-text-dev.
replace golang.org/x/text => /usr/share/gocode/src/golang.org/x/text
