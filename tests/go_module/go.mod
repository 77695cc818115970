module zavrin.test/gomodule

go 1.19

require zavrin.dev/translate v0.0.0

replace zavrin.dev/translate => ./translate
