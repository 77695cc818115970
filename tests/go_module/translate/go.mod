module zavrin.dev/translate

go 1.19
