// Ends an expansion of the automation-member column of settings/setting_rows.def:
// undefines MEMBERS and the As... macros the expansion defined. No include
// guard: it is included after each such expansion.
#undef MEMBERS
#undef AsNumber
#undef AsNumberMethod
#undef AsCheck
#undef AsColour
#undef AsCaption
#undef AsFolder
#undef AsPlainFileName
#undef AsThreshold
#undef AsWholeThreshold
#undef AsUnsafeLevel
#undef AsAlarm
#undef AsSound
#undef AsAxisLimit
#undef AsTempFactorSwitch
