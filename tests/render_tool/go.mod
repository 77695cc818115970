module zavrin.test/rendertool

go 1.19

require zavrin.dev/translate v0.0.0

replace zavrin.dev/translate => ../../runtime/go

replace golang.org/x/text => /usr/share/gocode/src/golang.org/x/text
