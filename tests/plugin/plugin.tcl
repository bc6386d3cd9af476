# lib: the sample plug-in loaded, used, listed, replaced, queried and unloaded
set dir $env(KESTA_PLUGIN_DIR)
puts "plugin-1.1 [lib -modules] [lib -loaded $dir/sample_plugin]"
puts "plugin-1.2 [lib $dir/sample_plugin -list]"
puts "plugin-1.3 [lib -modules] [lib sample_plugin.so -loaded] [lib -loaded sample_plugin]"
puts "plugin-2.1 [plug_hello] [plug_hello you]"
puts "plugin-2.2 [plug_count {a {b c} d}] [plug_join x y z]"
plug_var pv 5
puts "plugin-2.3 $pv [plug_var pv] [plug_getvar pv] [plug_getvar nosuch] [plug_getvar made 7] $made"
set arr(k) v
plug_element arr n 9
puts "plugin-2.4 [plug_element arr k] [plug_element arr none] $arr(n)"
puts "plugin-2.5 [plug_unset pv] [catch {set pv} m -quiet] [plug_unset pv]"
puts "plugin-2.6 [plug_exists puts 0] [plug_exists nosuch 5]"
puts "plugin-2.7 [catch {plug_fail} m] {$m}"
set info [lib sample_plugin -info]
puts "plugin-3.1 [lrange $info 0 1] [string range [lindex $info 2] 0 1]"
puts "plugin-3.2 [lib sample_plugin -commands]"
puts "plugin-3.3 [lib sample_plugin -description]"
puts "plugin-3.4 [catch {lib $dir/sample_plugin} m -quiet] {$m}"
puts "plugin-3.5 [catch {lib $dir/sample_plugin -nocomplain} m] {$m}"
puts "plugin-3.6 [catch {lib other -info} m -quiet] {$m}"
puts "plugin-4.1 [lib sample_plugin -unload] [catch {plug_hello} m -quiet] [lib -modules]"
puts "plugin-4.2 [catch {lib sample_plugin -unload} m -quiet] {$m}"
proc plug_hello {} { return mine }
puts "plugin-4.3 [lib $dir/sample_plugin -LIST] [plug_hello]"
puts "plugin-4.4 [lib sample_plugin -unload] [plug_hello]"
lib $dir/sample_plugin -nocomplain
puts "plugin-4.5 [lib $dir/sample_plugin -replace] [string range [plug_hello] 0 4]"
puts "plugin-4.6 [lib sample_plugin -unload] [catch {plug_hello} m -quiet]"
puts "plugin-5.1 verbose"
lib $dir/sample_plugin -verbose
lib $dir/sample_plugin -unload -verbose
puts "plugin-6.1 [catch {lib $dir/sample_bad_plugin} m -quiet] {$m}"
puts "plugin-6.2 [catch {plug_count x} m -quiet] [lib -modules] [lib -loaded sample_bad_plugin]"
puts "plugin-6.3 [catch {lib nothere} m -quiet] [string match {lib: Failed to link to library *nothere.*} $m]"
puts "plugin-6.4 [catch {lib sample_plugin -bogus} m -quiet] {$m}"
puts "plugin-6.5 [catch {lib -list}]"
