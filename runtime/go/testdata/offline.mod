module zavrin.dev/translate

go 1.19

require golang.org/x/text v0.7.0

replace golang.org/x/text => /usr/share/gocode/src/golang.org/x/text
