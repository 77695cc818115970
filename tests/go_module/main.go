// Prints a few generated constants of the example project, one "Namespace.ID value" per
// line, so the test can compare them with the compiled dictionary's numbering.
package main

import (
	"fmt"

	"zavrin.test/gomodule/const/Errors"
	"zavrin.test/gomodule/const/General"
)

func main() {
	fmt.Println("General.AppName", General.AppName)
	fmt.Println("General.Welcome", General.Welcome)
	fmt.Println("General.Shortcut", General.Shortcut)
	fmt.Println("Errors.NotFound", Errors.NotFound)
	fmt.Println("Errors.Retry", Errors.Retry)
}
