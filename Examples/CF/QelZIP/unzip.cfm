<cfobject type="COM" action="create" class="QelZIP.ZIP" name="zip">
<cfset zip.ZipFile = ExpandPath("sample.zip")>
<cfset zip.TargetPath = ExpandPath("out")>
<cfset zip.UnZip()>
<cfif zip.IsError><cfoutput>UnZip failed: #zip.ErrorReason#</cfoutput><cfelse>sample.zip unzipped.</cfif>
