module zavrin.test/reloade2e

go 1.19

require (
	golang.org/x/text v0.7.0
	zavrin.dev/translate v0.0.0
)

replace zavrin.dev/translate => ../../runtime/go

replace golang.org/x/text => /usr/share/gocode/src/golang.org/x/text
