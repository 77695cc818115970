module zavrin.example/notes

go 1.19

require zavrin.dev/translate v0.0.0

require golang.org/x/text v0.7.0 // indirect

// The runtime package from this repository. An application of your own points this at the
// installed copy instead (<prefix>/share/zavrin/go/translate) or at a copy in its tree.
replace zavrin.dev/translate => ../../runtime/go

// Debian's golang-golang-x-text-dev, so that the example builds offline. Without this line
// golang.org/x/text comes from the module proxy (then run `go mod tidy` once).
replace golang.org/x/text => /usr/share/gocode/src/golang.org/x/text
